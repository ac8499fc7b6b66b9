#pragma once
// The one place where a failed request becomes an HttpError: the step, the
// cause in words and WinHTTP's code; never the address or a body.
#include <windows.h>

#include "base/Texts.h"

// WinHTTP's codes are not in the system's message table; the common ones get
// words of their own.
Text WinHttpErrorText(DWORD code);

[[noreturn]] void Fail(const char* step, DWORD code);
// A failure of the answer itself (no code).
[[noreturn]] void Fail(const Text& reason);
