#include <gtest/gtest.h>

#include <string>
#include <vector>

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

}  // namespace
