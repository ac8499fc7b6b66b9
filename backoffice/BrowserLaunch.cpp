#include "backoffice/BrowserLaunch.h"

#include <algorithm>

#include "context/Scrambler.h"
#include "platform/Files.h"
#include "platform/Shell.h"

namespace {

const char* const kChromeCandidates[] = {
    R"(:\Program Files (x86)\Google\Chrome\Application\chrome.exe)",
    R"(:\Program Files\Google\Chrome\Application\chrome.exe)",
};
const char* const kFirefoxCandidates[] = {
    R"(:\Program Files (x86)\Mozilla Firefox\Firefox.exe)",
    R"(:\Program Files\Mozilla Firefox\Firefox.exe)",
};

const char* const kChromeFile = "chrome.exe";

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsFullPath(const Text& path) {
  const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  if (path.size() >= 3 && letter(path[0]) && path[1] == ':' && IsSeparator(path[2])) return true;
  return path.size() > 2 && IsSeparator(path[0]) && IsSeparator(path[1]);
}

// Blanks and one pair of double quotes around a path go.
Text Unquoted(const Text& text) {
  Text path = Trim(text);
  if (path.size() >= 2 && path.front() == '"' && path.back() == '"') path = Trim(path.substr(1, path.size() - 2));
  return path;
}

// The folder part of a path; a drive's root keeps its separator ("C:"
// alone is the drive's current folder).
Text FolderOf(const Text& path) {
  const std::size_t separator = path.find_last_of("\\/");
  if (separator == Text::npos) return {};
  if (separator > 0 && path[separator - 1] == ':') return path.substr(0, separator + 1);
  return path.substr(0, separator);
}

// The launcher's folder and the current folder, known by identity; none when
// either cannot be known: no folder could then be told apart from them.
std::optional<std::vector<FolderId>> UnsafeFolders(IFileSystem& files, const Text& programDir) {
  const std::optional<FolderId> own = files.FolderIdOf(programDir);
  const std::optional<FolderId> current = files.CurrentFolderId();
  if (!own || !current) return std::nullopt;
  return std::vector<FolderId>{*own, *current};
}

// A folder that is known and is none of the unsafe ones.
bool SafeFolder(const std::optional<FolderId>& folder, const std::vector<FolderId>& unsafe) {
  return folder && std::find(unsafe.begin(), unsafe.end(), *folder) == unsafe.end();
}

// A chrome.exe that exists, named in a safe folder and lying, links
// followed, in one.
bool Trusted(IFileSystem& files, const Text& path, const std::vector<FolderId>& unsafe) {
  return files.FileExists(path) && SafeFolder(files.FolderIdOf(FolderOf(path)), unsafe) &&
         SafeFolder(files.FolderIdOfFile(path), unsafe);
}

}  // namespace

void FindSystemDrive(LauncherContext& ctx) {
  const Text folder = ctx.shell.SystemDirectory();
  ctx.state.SystemDrive = folder.substr(0, 1);
}

Text PortalAddress(const Text& plainWebBase, const Text& sessionPage, const Text& session) {
  return plainWebBase + "/Services/" + sessionPage + "?Session=" + session;
}

Text CommandLineArgument(const Text& text) {
  if (!text.empty() && text.find_first_of(" \t\"") == Text::npos) return text;
  Text quoted = "\"";
  std::size_t backslashes = 0;
  for (char c : text) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    // Backslashes count double only before a double quote.
    if (c == '"') quoted.append(backslashes * 2 + 1, '\\');
    else quoted.append(backslashes, '\\');
    backslashes = 0;
    quoted += c;
  }
  quoted.append(backslashes * 2, '\\');
  return quoted + "\"";
}

Text BuildLaunchArgs(Browser browser, const Text& address) {
  if (browser == Browser::Firefox) return " -new-window " + CommandLineArgument(address);
  // An empty address still makes the one argument "--app=".
  return " --app=" + (address.empty() ? Text() : CommandLineArgument(address));
}

bool HandsOverWhole(const Text& program, const Text& parameters) {
  constexpr std::size_t kCommandLineLimit = 32767;
  // The shell writes the program in double quotes, a blank and the parameters.
  const std::size_t length = program.size() + 2 + 1 + parameters.size() + 1;
  return program.find('\0') == Text::npos && parameters.find('\0') == Text::npos &&
         length <= kCommandLineLimit;
}

std::optional<Text> ChooseBrowserPath(Browser browser, const Text& systemDrive,
                                      const std::function<bool(const Text&)>& fileExists) {
  const auto& candidates = browser == Browser::Chrome ? kChromeCandidates : kFirefoxCandidates;
  for (const char* candidate : candidates) {
    const Text path = systemDrive + candidate;
    if (fileExists(path)) return path;
  }
  return std::nullopt;
}

std::vector<Text> FullPathFolders(const Text& searchPath) {
  std::vector<Text> folders;
  std::size_t start = 0;
  while (start <= searchPath.size()) {
    std::size_t end = searchPath.find(';', start);
    if (end == Text::npos) end = searchPath.size();
    const Text folder = Unquoted(searchPath.substr(start, end - start));
    if (IsFullPath(folder)) folders.push_back(folder);
    start = end + 1;
  }
  return folders;
}

std::optional<Text> FindRegisteredChrome(IShell& shell, IFileSystem& files, const Text& programDir) {
  const std::optional<std::vector<FolderId>> unsafe = UnsafeFolders(files, programDir);
  if (!unsafe) return std::nullopt;
  for (const IShell::Hive hive : {IShell::Hive::User, IShell::Hive::Machine}) {
    const Text path = Unquoted(shell.RegisteredAppPath(hive, kChromeFile));
    if (IsFullPath(path) && Trusted(files, path, *unsafe)) return path;
  }
  for (Text folder : FullPathFolders(shell.SearchPathVariable())) {
    // Whatever its spelling, an entry that is one of them is passed over.
    if (!SafeFolder(files.FolderIdOf(folder), *unsafe)) continue;
    while (!folder.empty() && IsSeparator(folder.back())) folder.pop_back();
    const Text path = folder + "\\" + kChromeFile;
    if (Trusted(files, path, *unsafe)) return path;
  }
  return std::nullopt;
}

LaunchOutcome PrepareBrowserLaunch(LauncherContext& ctx, std::optional<Browser> choice) {
  const Text address =
      PortalAddress(ScrambleText(ctx.state.WebBase, ctx.settings.ScrambleKey), ctx.settings.SessionPage,
                    ctx.state.SignInValue);
  // Rebuilt at every launch, before the choice is looked at.
  ctx.state.LaunchArgs = BuildLaunchArgs(Browser::Chrome, address);
  if (!choice) return {LaunchOutcome::Kind::NoChoice};
  if (*choice == Browser::Firefox) ctx.state.LaunchArgs = BuildLaunchArgs(Browser::Firefox, address);

  const auto exists = [&ctx](const Text& path) { return ctx.files.FileExists(path); };
  std::optional<Text> path = ChooseBrowserPath(*choice, ctx.state.SystemDrive, exists);
  // Never the bare word: the shell would look beside the launcher and in the
  // current folder first, and a chrome.exe dropped there would get the session.
  if (!path && *choice == Browser::Chrome) path = FindRegisteredChrome(ctx.shell, ctx.files, ctx.state.ProgramDir);
  if (!path && *choice == Browser::Chrome) return {LaunchOutcome::Kind::ChromeNotFound};
  if (!path) return {LaunchOutcome::Kind::FirefoxNotFound};
  ctx.state.BrowserPath = *path;
  // A cut address would open the wrong page and end the program as if the
  // sign-in had gone through: the window stays for another try instead.
  if (!HandsOverWhole(ctx.state.BrowserPath, ctx.state.LaunchArgs)) return {LaunchOutcome::Kind::NotHandedOver};
  return {LaunchOutcome::Kind::Start};
}
