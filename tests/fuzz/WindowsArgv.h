#pragma once
// A reference of how CommandLineToArgvW splits a command line, written from
// its documented rules, for checking what the launcher hands to the shell:
// - the program name runs to the next double quote when it begins with one,
//   otherwise to the first blank or tab; nothing in it is escaped;
// - then arguments are separated by blanks and tabs outside double quotes;
// - 2n backslashes before a double quote give n backslashes and the quote
//   opens or closes a quoted part; 2n+1 give n and a literal double quote;
// - backslashes before anything else stay as they are;
// - of consecutive double quotes, every third one is literal (""" inside a
//   quoted part gives one ").
// The command line is a C string: a zero byte ends it.
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

inline std::vector<std::string> WindowsArgv(std::string_view commandLine) {
  const std::size_t zero = commandLine.find('\0');
  if (zero != std::string_view::npos) commandLine = commandLine.substr(0, zero);
  std::vector<std::string> argv;
  std::size_t i = 0;
  const std::size_t n = commandLine.size();
  const auto blank = [&](std::size_t at) { return commandLine[at] == ' ' || commandLine[at] == '\t'; };

  std::string program;
  if (i < n && commandLine[i] == '"') {
    for (++i; i < n && commandLine[i] != '"'; ++i) program += commandLine[i];
    if (i < n) ++i;
  } else {
    for (; i < n && !blank(i); ++i) program += commandLine[i];
  }
  argv.push_back(program);
  while (i < n && blank(i)) ++i;

  std::string arg;
  bool inArg = false;
  int quotes = 0;  // 0 outside a quoted part, 1 inside, 2 just after a closing quote
  std::size_t backslashes = 0;
  while (i < n) {
    const char c = commandLine[i];
    if (blank(i) && quotes == 0) {
      if (inArg) argv.push_back(arg);
      arg.clear();
      inArg = false;
      backslashes = 0;
      while (i < n && blank(i)) ++i;
      continue;
    }
    inArg = true;
    if (c == '\\') {
      arg += c;
      ++backslashes;
      ++i;
      continue;
    }
    if (c == '"') {
      if (backslashes % 2 == 0) {
        arg.erase(arg.size() - backslashes / 2);
        ++quotes;
      } else {
        arg.erase(arg.size() - backslashes / 2 - 1);
        arg += '"';
      }
      backslashes = 0;
      for (++i; i < n && commandLine[i] == '"'; ++i) {
        if (++quotes == 3) {
          arg += '"';
          quotes = 0;
        }
      }
      if (quotes == 2) quotes = 0;
      continue;
    }
    arg += c;
    backslashes = 0;
    ++i;
  }
  if (inArg) argv.push_back(arg);
  return argv;
}

}  // namespace fuzz
