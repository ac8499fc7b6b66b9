#pragma once
// The one place where a failed request becomes an HttpError: the step, the
// cause in words and WinHTTP's code; never the address or a body. The cause
// is sorted here, once.
#include <windows.h>

#include "base/Texts.h"
#include "platform/Errors.h"

// WinHTTP's codes are not in the system's message table; the common ones get
// words of their own.
Text WinHttpErrorText(DWORD code);

// The cause a WinHTTP code stands for.
HttpCause WinHttpCause(DWORD code);

[[noreturn]] void Fail(const char* step, DWORD code);
// A failure of the answer itself (no code); `status` for Status and Redirected.
[[noreturn]] void Fail(HttpCause cause, const Text& reason, unsigned status = 0);
