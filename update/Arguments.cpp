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
