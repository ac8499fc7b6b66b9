#include "backoffice/BrowserLaunch.h"

#include "local/Scrambler.h"
#include "platform/Application.h"
#include "platform/Files.h"
#include "platform/Messages.h"
#include "platform/Shell.h"
#include "ui/LoginView.h"

namespace {

const char* const kChromeCandidates[] = {
    R"(:\Program Files (x86)\Google\Chrome\Application\chrome.exe)",
    R"(:\Program Files\Google\Chrome\Application\chrome.exe)",
};
const char* const kFirefoxCandidates[] = {
    R"(:\Program Files (x86)\Mozilla Firefox\Firefox.exe)",
    R"(:\Program Files\Mozilla Firefox\Firefox.exe)",
};

// A command line holds 32767 characters with its closing zero; the shell puts
// the program's path, quoted, and a space before the parameters.
constexpr std::size_t kCommandLine = 32767 - 1;
constexpr std::size_t kLongestProgram = 260 + 3;

}  // namespace

void btn_surucubulClick(LauncherContext& ctx) {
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

bool ArrivesWhole(const Text& launchArgs) {
  return launchArgs.find('\0') == Text::npos && launchArgs.size() <= kCommandLine - kLongestProgram;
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

void LaunchBrowser(LauncherContext& ctx) {
  const Text address =
      PortalAddress(ScrambleText(ctx.state.WebBase, ctx.settings.ScrambleKey), ctx.settings.SessionPage,
                    ctx.state.SignInValue);
  ctx.state.LaunchArgs = BuildLaunchArgs(Browser::Chrome, address);

  Browser browser;
  if (ctx.view.ChromeChecked()) {
    browser = Browser::Chrome;
  } else if (ctx.view.MozillaChecked()) {
    browser = Browser::Firefox;
    ctx.state.LaunchArgs = BuildLaunchArgs(Browser::Firefox, address);
  } else {
    return;
  }
  // A cut address would open another page, or the right page without its
  // session, as if all went well.
  if (!ArrivesWhole(ctx.state.LaunchArgs)) {
    ctx.messages.ShowMessage(Cp1254FromUtf8(u8"Portal adresi tarayıcıya eksiksiz verilemiyor."));
    return;
  }

  const auto exists = [&ctx](const Text& path) { return ctx.files.FileExists(path); };
  const std::optional<Text> path = ChooseBrowserPath(browser, ctx.state.SystemDrive, exists);
  if (!path) {
    ctx.messages.ShowMessage(Cp1254FromUtf8(u8"Mozilla Firefox Tarayıcısına Ulaşılamadı.!"));
    return;
  }
  ctx.state.BrowserPath = *path;
  ctx.shell.Open(ctx.view.Handle(), ctx.state.BrowserPath, ctx.state.LaunchArgs);
  ctx.app.Terminate();
}
