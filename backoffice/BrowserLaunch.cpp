#include "backoffice/BrowserLaunch.h"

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
  if (browser == Browser::Chrome) return Text("chrome");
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
  const std::optional<Text> path = ChooseBrowserPath(*choice, ctx.state.SystemDrive, exists);
  if (!path) return {LaunchOutcome::Kind::FirefoxNotFound};
  ctx.state.BrowserPath = *path;
  // A cut address would open the wrong page and end the program as if the
  // sign-in had gone through: the window stays for another try instead.
  if (!HandsOverWhole(ctx.state.BrowserPath, ctx.state.LaunchArgs)) return {LaunchOutcome::Kind::NotHandedOver};
  return {LaunchOutcome::Kind::Start};
}
