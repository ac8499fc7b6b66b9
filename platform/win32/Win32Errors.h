#pragma once
// The one place where a failed Windows call becomes a PlatformError: the
// API's name, its own code and the system's words for it.
#include <windows.h>

#include "platform/Errors.h"

// The system's own words for an error code, as FormatMessage gives them.
Text SystemErrorText(DWORD code);

// "<what>. <system text> [<api> <code>]"; without `what`, the system text
// leads. `what` names the step and its object, never a secret.
PlatformError Win32Error(const char* api, DWORD code, const Text& what = {});

// The same with the code GetLastError holds: call it right after the failed
// call, before anything else can change the code.
PlatformError LastWin32Error(const char* api, const Text& what = {});

// A call that reported success, or a name it must not act on: the adapter's
// own reason stands where the system's words would, "<what>. <reason>", with
// the API's name and no code.
PlatformError Win32Refusal(const char* api, const Text& what, const Text& reason);
