/*
 * Builds the errors thrown for failed Windows calls. Coded failures pass through Compose, which
 * joins the step, the system's words and the call's name and code; a refusal skips it and carries
 * code 0.
 */
#include "platform/win32/Win32Errors.h"

#include <string>

#include "platform/win32/Win32Handles.h"

Text SystemErrorText(DWORD code) {
  LocalMemory<wchar_t*> buffer;
  const DWORD n =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, code, 0, reinterpret_cast<wchar_t*>(buffer.Out()), 0, nullptr);
  const std::wstring words = n ? std::wstring(buffer.Get(), n) : L"";
  Text result = Trim(FromWide(words));
  // A code the system has no text for, say 12345, still reads "System error 12345".
  if (result.empty()) result = "System error " + std::to_string(code);
  return result;
}

namespace {

PlatformError Compose(const char* api, unsigned long code, const Text& codeText, const Text& what) {
  Text message = what.empty() ? Text() : what + ". ";
  // Code 0 would read "completed successfully" beside a failure.
  message += (code == 0 ? Text("The call failed without an error code.") : SystemErrorText(code)) + " [" + api +
             " " + codeText + "]";
  return PlatformError(message, api, code);
}

}  // namespace

PlatformError Win32Error(const char* api, DWORD code, const Text& what) {
  return Compose(api, code, std::to_string(code), what);
}

PlatformError LastWin32Error(const char* api, const Text& what) {
  // Read before any text is built, since FormatMessageW can change the last error.
  const DWORD code = GetLastError();
  return Win32Error(api, code, what);
}

// An empty `what` would leave the message starting with ". ".
PlatformError Win32Refusal(const char* api, const Text& what, const Text& reason) {
  return PlatformError(what + ". " + reason, api, 0);
}
