// Prints the cause the HTTP client gives each WinHTTP code of a failed
// step, as JSON lines "code cause": the Windows side of the sorting that the
// updater's steps rely on (they see causes, never codes).
#include <windows.h>
#include <winhttp.h>

#include <cstdio>

#include "platform/Errors.h"
#include "platform/win32/WinHttpErrors.h"

namespace {

const char* Name(HttpCause cause) {
  switch (cause) {
    case HttpCause::Transport: return "transport";
    case HttpCause::TimedOut: return "timed out";
    case HttpCause::Certificate: return "certificate";
    case HttpCause::Status: return "status";
    case HttpCause::Redirected: return "redirected";
    case HttpCause::TooLarge: return "too large";
    case HttpCause::BrokeOff: return "broke off";
  }
  return "?";
}

}  // namespace

int wmain() {
  const DWORD codes[] = {ERROR_WINHTTP_TIMEOUT,
                         WSAETIMEDOUT,
                         ERROR_WINHTTP_CANNOT_CONNECT,
                         ERROR_WINHTTP_CONNECTION_ERROR,
                         ERROR_WINHTTP_NAME_NOT_RESOLVED,
                         ERROR_WINHTTP_SECURE_FAILURE,
                         ERROR_WINHTTP_SECURE_INVALID_CA,
                         ERROR_WINHTTP_SECURE_CERT_CN_INVALID,
                         ERROR_WINHTTP_SECURE_CERT_DATE_INVALID,
                         ERROR_WINHTTP_SECURE_INVALID_CERT,
                         ERROR_WINHTTP_SECURE_CERT_REVOKED,
                         ERROR_WINHTTP_SECURE_CHANNEL_ERROR,
                         ERROR_WINHTTP_SECURE_CERT_WRONG_USAGE};
  for (const DWORD code : codes) {
    try {
      Fail("a step", code);
    } catch (const HttpError& e) {
      std::printf("%lu %s\n", static_cast<unsigned long>(code), Name(e.Cause()));
    }
  }
  return 0;
}
