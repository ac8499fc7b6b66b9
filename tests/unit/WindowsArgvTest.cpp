#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/CommandLine.h"
#include "tests/fuzz/WindowsArgv.h"

namespace {

// The fuzz target of the launch arguments trusts this reference of the
// Windows command-line rules; here it meets the examples of CommandLineToArgvW's
// documentation, the program name's own rule and the doubled quotes.
TEST(WindowsArgv, TheDocumentedExamples) {
  struct Case {
    std::string commandLine;
    std::vector<std::string> argv;
  };
  const Case cases[] = {
      {R"(p "abc" d e)", {"p", "abc", "d", "e"}},
      {R"(p a\\b d"e f"g h)", {"p", R"(a\\b)", "de fg", "h"}},
      {R"(p a\\\"b c d)", {"p", R"(a\"b)", "c", "d"}},
      {R"(p a\\\\"b c" d e)", {"p", R"(a\\b c)", "d", "e"}},
      // Two quotes in a quoted part: one literal quote, and the part ends
      // (CommandLineToArgvW keeps this older rule; the C runtime's differs).
      {R"(p a"b"" c d)", {"p", R"(ab")", "c", "d"}},
      {R"("C:\Program Files\x\b.exe" --app=x)", {R"(C:\Program Files\x\b.exe)", "--app=x"}},
      {R"(C:\a\"b c)", {R"(C:\a\"b)", "c"}},
      {"p \t a \t", {"p", "a"}},
      {R"(p "")", {"p", ""}},
      {R"(p """")", {"p", R"(")"}},
      {std::string("p a\0b c", 7), {"p", "a"}},
  };
  for (const Case& c : cases) EXPECT_EQ(fuzz::WindowsArgv(c.commandLine), c.argv) << c.commandLine;
}

// msiexec's command line is built of quoted arguments: each comes back
// whole, whatever it holds, and nothing it holds becomes an argument of its
// own. Read back with the reference above, which the Wine tests hold against
// the system's CommandLineToArgvW.
TEST(QuoteArgument, EveryArgumentComesBackWholeAndAlone) {
  std::vector<std::string> arguments = {
      "",
      "plain",
      R"(C:\Users\a b\AppData\Local\Tovira B2b\msiexec.log)",
      R"(C:\trailing\)",
      R"(C:\two\\)",
      R"(16.4.1" /i "http://127.0.0.1:8080/other.msi" X=")",
      R"(x\" /i \\"y)",
      R"(a\\\"b)",
      "\"\"\"",
      "tab\tand space ",
      R"(..\..\ToviraB2b.bat)",
  };
  // And a seeded mix of what the rule turns on.
  std::mt19937 random(20160331);
  const char alphabet[] = {' ', '\t', '"', '\\', '\\', 'a', '/'};
  for (int n = 0; n < 3000; ++n) {
    std::string argument;
    for (int i = static_cast<int>(random() % 10); i > 0; --i) argument += alphabet[random() % sizeof alphabet];
    arguments.push_back(argument);
  }
  for (const std::string& argument : arguments) {
    const std::string line = "msiexec.exe /i " + QuoteArgument(argument) + " /qb! /l*v " + QuoteArgument(argument);
    EXPECT_EQ(fuzz::WindowsArgv(line),
              (std::vector<std::string>{"msiexec.exe", "/i", argument, "/qb!", "/l*v", argument}))
        << line;
  }
  EXPECT_THROW(QuoteArgument(std::string("a\0b", 3)), std::invalid_argument);
  EXPECT_EQ(QuoteArgument(std::wstring(LR"(C:\a b\)")), std::wstring(LR"("C:\a b\\")"));
}

}  // namespace
