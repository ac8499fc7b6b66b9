#include "update/Arguments.h"

namespace {

// What follows the program's path: after a closing quote, or the first space.
Text AfterProgram(const Text& line) {
  if (!line.empty() && line[0] == '"') {
    const std::size_t close = line.find('"', 1);
    return close == Text::npos ? Text() : line.substr(close + 1);
  }
  const std::size_t space = line.find_first_of(" \t");
  return space == Text::npos ? Text() : line.substr(space);
}

constexpr char kHandOverMark[] = " /devral:";

}  // namespace

std::optional<UpdaterArguments> ReadUpdaterArguments(const Text& commandLine) {
  Text rest = AfterProgram(commandLine);
  // The shell may put a separating space of its own before the parameters
  // text, which itself begins with one; the firm code never begins with one.
  const std::size_t first = rest.find_first_not_of(" \t");
  if (first == Text::npos) return std::nullopt;
  rest = rest.substr(first);
  while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t' || rest.back() == '\r' || rest.back() == '\n'))
    rest.pop_back();
  const std::size_t last = rest.rfind(' ');
  if (last == Text::npos) return UpdaterArguments{{}, rest};
  return UpdaterArguments{rest.substr(0, last), rest.substr(last + 1)};
}

bool AreOwnArguments(const std::optional<UpdaterArguments>& arguments, const Text& firmCode,
                     const Text& accessWord) {
  return arguments && !accessWord.empty() && arguments->firmCode == firmCode && arguments->accessWord == accessWord;
}

Text HandOverParameters(const Text& commandLine, std::uint32_t lock) {
  Text rest = AfterProgram(commandLine);
  while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t' || rest.back() == '\r' || rest.back() == '\n'))
    rest.pop_back();
  return rest + kHandOverMark + DecimalText(lock);
}

std::optional<std::uint32_t> TakeHandOverMark(Text& commandLine) {
  Text line = commandLine;
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r' || line.back() == '\n'))
    line.pop_back();
  const std::size_t at = line.rfind(kHandOverMark);
  if (at == Text::npos) return std::nullopt;
  const Text digits = line.substr(at + sizeof kHandOverMark - 1);
  if (digits.empty() || digits.size() > 10) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  if (value == 0 || value > 0xFFFFFFFFull) return std::nullopt;
  commandLine = line.substr(0, at);
  return static_cast<std::uint32_t>(value);
}
