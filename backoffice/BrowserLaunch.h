#pragma once
#include <functional>
#include <optional>

#include "shared/Context.h"

// Sets SystemDrive from the Windows system folder.
void btn_surucubulClick(LauncherContext& ctx);

// Starts the chosen browser on the portal's session page and ends the
// program, or reports a missing Firefox and returns.
void LaunchBrowser(LauncherContext& ctx);

enum class Browser { Chrome, Firefox };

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

// The first candidate of the browser that exists, tried from the top; Chrome
// falls back to the bare word "chrome", Firefox to nothing.
std::optional<Text> ChooseBrowserPath(Browser browser, const Text& systemDrive,
                                      const std::function<bool(const Text&)>& fileExists);
