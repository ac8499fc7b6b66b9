#pragma once
// The one place where a failed Windows call becomes a PlatformError: the
// API's name, its own code and the system's words for it.
#include <windows.h>

#include <utility>

#include "platform/Errors.h"
#include "platform/dlls/SystemDlls.h"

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

// A function of a DLL that is not linked in, loaded from the system folder
// at the first use, with its name: the name a failure of it reports.
template <class Function>
class SystemCall {
 public:
  // Throws when the DLL or the function cannot be found.
  SystemCall(const wchar_t* dll, const char* name)
      : name_(name), function_(SystemFunction<Function>(LoadSystemLibrary(dll), name)) {
    if (!function_) throw LastWin32Error(name);
  }
  const char* Name() const { return name_; }
  Function Get() const { return function_; }
  template <class... Args>
  auto operator()(Args&&... args) const {
    return function_(std::forward<Args>(args)...);
  }

 private:
  const char* name_;
  Function function_;
};

// A call checked where it is made, for the calls that say "failed" with a
// zero (FALSE, null) and leave their code in GetLastError: it runs
// `function(args...)`, reads the code at once and throws LastWin32Error with
// `api` (the call's own name) and `what`. Returns the call's result.
template <class Function, class... Args>
auto CheckFor(const Text& what, const char* api, Function&& function, Args&&... args) {
  auto result = function(std::forward<Args>(args)...);
  if (!result) throw LastWin32Error(api, what);
  return result;
}
template <class Function, class... Args>
auto CheckFor(const Text& what, const SystemCall<Function>& call, Args&&... args) {
  return CheckFor(what, call.Name(), call.Get(), std::forward<Args>(args)...);
}
template <class Function, class... Args>
auto Check(const char* api, Function&& function, Args&&... args) {
  return CheckFor(Text(), api, std::forward<Function>(function), std::forward<Args>(args)...);
}

// The same for the calls that say "failed" with INVALID_HANDLE_VALUE, as
// CreateFileW does.
template <class Function, class... Args>
HANDLE CheckFileFor(const Text& what, const char* api, Function&& function, Args&&... args) {
  const HANDLE result = function(std::forward<Args>(args)...);
  if (result == INVALID_HANDLE_VALUE) throw LastWin32Error(api, what);
  return result;
}

// The same for the calls that return their code (ERROR_SUCCESS when done),
// as Windows Installer's do.
template <class Function, class... Args>
void CheckCodeFor(const Text& what, const SystemCall<Function>& call, Args&&... args) {
  const auto code = call(std::forward<Args>(args)...);
  if (code != ERROR_SUCCESS) throw Win32Error(call.Name(), static_cast<DWORD>(code), what);
}
