// The benchmark's download floor: the least a static Win32 program does to
// fetch a file over WinHTTP and write it to disk, with the updater's session
// options (its user agent, no proxy, no redirect, a 16 KB buffer).
// Arguments: url target-file. Exit 0 when the whole body was written.
#include <windows.h>
#include <shellapi.h>
#include <winhttp.h>

#include <string>

// Splits the URL, opens session, connection, request and target file in turn, then copies the body
// to disk in a loop of query, read and write. The early exits have their own codes: 2 for missing
// arguments, 3 for a URL that cannot be split, 4 for a file that cannot be created. A transfer
// that breaks off before the end of the body gives 5.
int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  int count = 0;
  wchar_t** args = CommandLineToArgvW(GetCommandLineW(), &count);
  if (count < 3) return 2;
  URL_COMPONENTS cracked{sizeof cracked};
  // A length of -1 with a null pointer makes WinHttpCrackUrl return pointers into args[1]. The
  // parts have no terminator of their own, so the strings below are built from pointer and length.
  cracked.dwHostNameLength = cracked.dwUrlPathLength = cracked.dwExtraInfoLength = static_cast<DWORD>(-1);
  if (!WinHttpCrackUrl(args[1], 0, 0, &cracked)) return 3;
  const std::wstring host(cracked.lpszHostName, cracked.dwHostNameLength);
  const std::wstring object = std::wstring(cracked.lpszUrlPath, cracked.dwUrlPathLength) +
                              std::wstring(cracked.lpszExtraInfo, cracked.dwExtraInfoLength);
  HINTERNET session = WinHttpOpen(L"Mozilla/3.0 (compatible; Indy Library)", WINHTTP_ACCESS_TYPE_NO_PROXY,
                                  WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0);
  DWORD policy = WINHTTP_OPTION_REDIRECT_POLICY_NEVER;
  WinHttpSetOption(session, WINHTTP_OPTION_REDIRECT_POLICY, &policy, sizeof policy);
  HINTERNET connection = WinHttpConnect(session, host.c_str(), cracked.nPort, 0);
  DWORD flags = WINHTTP_FLAG_ESCAPE_DISABLE | WINHTTP_FLAG_ESCAPE_DISABLE_QUERY;
  if (cracked.nScheme == INTERNET_SCHEME_HTTPS) flags |= WINHTTP_FLAG_SECURE;
  HINTERNET request = WinHttpOpenRequest(connection, L"GET", object.c_str(), L"HTTP/1.1", WINHTTP_NO_REFERER,
                                         WINHTTP_DEFAULT_ACCEPT_TYPES, flags);
  // Milliseconds to resolve, connect, send and receive, in that order.
  WinHttpSetTimeouts(request, 10000, 10000, 30000, 30000);
  HANDLE file = CreateFileW(args[2], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 4;
  int result = 5;
  if (WinHttpSendRequest(request, WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0, 0) &&
      WinHttpReceiveResponse(request, nullptr)) {
    static char buffer[16 * 1024];
    for (;;) {
      DWORD available = 0, read = 0, wrote = 0;
      if (!WinHttpQueryDataAvailable(request, &available)) break;
      if (available == 0) {
        result = 0;
        break;
      }
      // With 40000 bytes available this reads at most 16384; the next query reports what is left.
      if (!WinHttpReadData(request, buffer, available < sizeof buffer ? available : sizeof buffer, &read)) break;
      if (read == 0) {
        result = 0;
        break;
      }
      // A failed or short write leaves the loop with result still 5.
      if (!WriteFile(file, buffer, read, &wrote, nullptr) || wrote != read) break;
    }
  }
  CloseHandle(file);
  WinHttpCloseHandle(request);
  WinHttpCloseHandle(connection);
  WinHttpCloseHandle(session);
  return result;
}
