// WinHTTP's entry points, from the system folder only (see SystemDlls.cpp).
#include <windows.h>
#include <winhttp.h>

#include "platform/dlls/SystemDlls.h"

namespace {
// The first WinHTTP call of the process loads the DLL, whichever forwarder it goes through, and
// the others share the handle. As it is static, a null from a failed load is kept too, and each
// function then resolves to null.
HMODULE WinHttp() {
  static const HMODULE module = LoadSystemLibrary(L"winhttp.dll");
  return module;
}
}  // namespace

// The last argument is what the caller gets when the function cannot be resolved, and it must be a
// value the caller already takes for failure: FALSE for a WINBOOL, null for a handle.
// WinHttpSetStatusCallback needs WINHTTP_INVALID_STATUS_CALLBACK instead, because null is a good
// answer there and means that no callback was set before. With no DLL, WinHttpOpen returns null
// and the last error is ERROR_MOD_NOT_FOUND at that first call.
TOVIRA_FORWARD(WinHttp, WINBOOL, WinHttpAddRequestHeaders, (HINTERNET a, LPCWSTR b, DWORD c, DWORD d),
               (a, b, c, d), FALSE)
TOVIRA_FORWARD(WinHttp, WINBOOL, WinHttpCloseHandle, (HINTERNET a), (a), FALSE)
TOVIRA_FORWARD(WinHttp, HINTERNET, WinHttpConnect, (HINTERNET a, LPCWSTR b, INTERNET_PORT c, DWORD d),
               (a, b, c, d), nullptr)
TOVIRA_FORWARD(WinHttp, WINBOOL, WinHttpCrackUrl, (LPCWSTR a, DWORD b, DWORD c, LPURL_COMPONENTS d),
               (a, b, c, d), FALSE)
TOVIRA_FORWARD(WinHttp, HINTERNET, WinHttpOpen, (LPCWSTR a, DWORD b, LPCWSTR c, LPCWSTR d, DWORD e),
               (a, b, c, d, e), nullptr)
TOVIRA_FORWARD(WinHttp, HINTERNET, WinHttpOpenRequest,
               (HINTERNET a, LPCWSTR b, LPCWSTR c, LPCWSTR d, LPCWSTR e, LPCWSTR* f, DWORD g),
               (a, b, c, d, e, f, g), nullptr)
TOVIRA_FORWARD(WinHttp, WINBOOL, WinHttpQueryDataAvailable, (HINTERNET a, LPDWORD b), (a, b), FALSE)
TOVIRA_FORWARD(WinHttp, WINBOOL, WinHttpQueryHeaders,
               (HINTERNET a, DWORD b, LPCWSTR c, LPVOID d, LPDWORD e, LPDWORD f), (a, b, c, d, e, f), FALSE)
TOVIRA_FORWARD(WinHttp, WINBOOL, WinHttpReadData, (HINTERNET a, LPVOID b, DWORD c, LPDWORD d), (a, b, c, d),
               FALSE)
TOVIRA_FORWARD(WinHttp, WINBOOL, WinHttpReceiveResponse, (HINTERNET a, LPVOID b), (a, b), FALSE)
TOVIRA_FORWARD(WinHttp, WINBOOL, WinHttpSendRequest,
               (HINTERNET a, LPCWSTR b, DWORD c, LPVOID d, DWORD e, DWORD f, DWORD_PTR g),
               (a, b, c, d, e, f, g), FALSE)
TOVIRA_FORWARD(WinHttp, WINBOOL, WinHttpSetOption, (HINTERNET a, DWORD b, LPVOID c, DWORD d), (a, b, c, d),
               FALSE)
TOVIRA_FORWARD(WinHttp, WINHTTP_STATUS_CALLBACK, WinHttpSetStatusCallback,
               (HINTERNET a, WINHTTP_STATUS_CALLBACK b, DWORD c, DWORD_PTR d), (a, b, c, d),
               WINHTTP_INVALID_STATUS_CALLBACK)
TOVIRA_FORWARD(WinHttp, WINBOOL, WinHttpSetTimeouts, (HINTERNET a, int b, int c, int d, int e),
               (a, b, c, d, e), FALSE)
