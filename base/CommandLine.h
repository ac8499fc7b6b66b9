#pragma once
// One argument of a Windows command line, quoted so that the program's
// CommandLineToArgvW (and the C runtime's rule, which agrees on this form)
// reads it back exactly: in double quotes, every quote inside escaped with a
// backslash, and the backslashes before a quote or the closing quote
// doubled. Whatever the argument holds, it stays one argument.
#include <stdexcept>
#include <string>
#include <string_view>

template <class Char>
std::basic_string<Char> QuoteArgument(std::basic_string_view<Char> argument) {
  std::basic_string<Char> quoted(1, Char('"'));
  std::size_t backslashes = 0;
  for (const Char c : argument) {
    // A command line ends at its first NUL: such an argument cannot be carried.
    if (c == Char(0)) throw std::invalid_argument("an argument of a command line holds a NUL");
    if (c == Char('\\')) {
      ++backslashes;
      continue;
    }
    if (c == Char('"')) backslashes = backslashes * 2 + 1;
    quoted.append(backslashes, Char('\\'));
    backslashes = 0;
    quoted.push_back(c);
  }
  quoted.append(backslashes * 2, Char('\\'));
  quoted.push_back(Char('"'));
  return quoted;
}

inline std::string QuoteArgument(const std::string& argument) {
  return QuoteArgument<char>(std::string_view(argument));
}
inline std::wstring QuoteArgument(const std::wstring& argument) {
  return QuoteArgument<wchar_t>(std::wstring_view(argument));
}
