#pragma once
#include <functional>
#include <optional>
#include <vector>

#include "context/Context.h"
#include "context/Outcome.h"

// Sets SystemDrive from the Windows system folder.
void FindSystemDrive(LauncherContext& ctx);

enum class Browser { Chrome, Firefox };

enum class LaunchEnd {
  Start,             // hand BrowserPath and LaunchArgs to the shell, then end
  ChromeNotFound,    // at neither known path, nor registered, nor on the search path
  FirefoxNotFound,   // neither Firefox candidate exists
  NotHandedOver,     // the command line would not carry the address whole
  NoChoice,          // neither browser is checked: nothing happens
};
using LaunchOutcome = StepOutcome<LaunchEnd>;

// Builds LaunchArgs for the portal's session page and, for the chosen browser
// (nullopt: none is checked), BrowserPath. Starts nothing itself.
LaunchOutcome PrepareBrowserLaunch(LauncherContext& ctx, std::optional<Browser> choice);

// Plain web base + "/Services/" + page + "?Session=" + session, nothing encoded.
Text PortalAddress(const Text& plainWebBase, const Text& sessionPage, const Text& session);

// The text as one command-line argument by the rules of CommandLineToArgvW:
// unchanged without blanks, tabs and double quotes, otherwise quoted with its
// double quotes and the backslashes before them escaped.
Text CommandLineArgument(const Text& text);

// Chrome: " --app=" + address as one argument. Firefox has no app mode:
// " -new-window " + address as one argument.
Text BuildLaunchArgs(Browser browser, const Text& address);

// Whether the shell can hand the browser `program` with these parameters
// whole: a zero byte would end the command line there, and Windows takes at
// most 32767 characters for one, its closing zero included.
bool HandsOverWhole(const Text& program, const Text& parameters);

// The first of the browser's two known paths that exists, tried from the top.
std::optional<Text> ChooseBrowserPath(Browser browser, const Text& systemDrive,
                                      const std::function<bool(const Text&)>& fileExists);

// Chrome where the shell would find the bare word "chrome", without the
// shell's unsafe places (the launcher's own folder programDir and the
// current folder, which it searches first), each known by what it is, not
// by how its name is written: the registered application path of
// chrome.exe, the user's then the machine's, then the folders of the search
// path. A chrome.exe named in or lying in either of them is passed over,
// and so is every one when either folder cannot be known. The full path of
// the first that is left.
std::optional<Text> FindRegisteredChrome(IShell& shell, IFileSystem& files, const Text& programDir);

// The folders of a search path (';'-separated, each maybe in double quotes)
// that are full paths, of a drive or a share, in order. A relative one
// (".", "bin") would be looked for from the current folder.
std::vector<Text> FullPathFolders(const Text& searchPath);
