#include "platform/win32/WinHttpClient.h"

#include <chrono>
#include <string>

#include "platform/Errors.h"
#include "platform/win32/Win32Errors.h"

namespace {

constexpr wchar_t kUserAgent[] = L"Mozilla/3.0 (compatible; Indy Library)";
constexpr wchar_t kAcceptHeader[] = L"Accept: text/html, */*";

using Clock = std::chrono::steady_clock;

// WinHTTP's codes are not in the system's message table; the common ones get
// words of their own.
Text WinHttpErrorText(DWORD code) {
  switch (code) {
    case ERROR_WINHTTP_TIMEOUT:
    case WSAETIMEDOUT:  // what Wine reports
      return "the time limit ran out";
    case ERROR_WINHTTP_NAME_NOT_RESOLVED: return "the server name could not be resolved";
    case ERROR_WINHTTP_CANNOT_CONNECT: return "no connection to the server could be made";
    case ERROR_WINHTTP_CONNECTION_ERROR: return "the connection was reset or closed";
    case ERROR_WINHTTP_INVALID_SERVER_RESPONSE: return "the server's answer could not be read";
    case ERROR_WINHTTP_INVALID_URL: return "the address is not valid";
    case ERROR_WINHTTP_UNRECOGNIZED_SCHEME: return "the address's scheme is not http or https";
    case ERROR_WINHTTP_SECURE_FAILURE:
    case ERROR_WINHTTP_SECURE_INVALID_CA:
    case ERROR_WINHTTP_SECURE_CERT_CN_INVALID:
    case ERROR_WINHTTP_SECURE_CERT_DATE_INVALID:
    case ERROR_WINHTTP_SECURE_INVALID_CERT:
    case ERROR_WINHTTP_SECURE_CERT_REVOKED:
      return "the server's certificate failed the system's checks";
    default: return SystemErrorText(code);
  }
}

// The text names the step and the cause, never the address or a body.
[[noreturn]] void Fail(const char* step, DWORD code) {
  throw HttpError("HTTP request failed (" + std::string(step) + "): " + WinHttpErrorText(code) +
                      " [WinHTTP " + std::to_string(code) + "]",
                  "WinHTTP", code);
}

[[noreturn]] void Fail(const Text& reason) { throw HttpError("HTTP request failed: " + reason); }

// Every step gets what is left of the whole request's limit.
class Deadline {
 public:
  explicit Deadline(int milliseconds) : end_(Clock::now() + std::chrono::milliseconds(milliseconds)) {}
  int Left() const {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end_ - Clock::now()).count();
    if (left <= 0) Fail("waiting for the answer", ERROR_WINHTTP_TIMEOUT);
    return static_cast<int>(left);
  }

 private:
  Clock::time_point end_;
};

void SetTimeout(HINTERNET request, DWORD option, int milliseconds) {
  DWORD value = static_cast<DWORD>(milliseconds);
  WinHttpSetOption(request, option, &value, sizeof(value));
}

bool QueryNumber(HINTERNET request, DWORD query, DWORD& value) {
  DWORD size = sizeof(value);
  return WinHttpQueryHeaders(request, query | WINHTTP_QUERY_FLAG_NUMBER, WINHTTP_HEADER_NAME_BY_INDEX,
                             &value, &size, WINHTTP_NO_HEADER_INDEX) != FALSE;
}

bool HasHeader(HINTERNET request, DWORD query) {
  DWORD size = 0;
  if (WinHttpQueryHeaders(request, query, WINHTTP_HEADER_NAME_BY_INDEX, WINHTTP_NO_OUTPUT_BUFFER, &size,
                          WINHTTP_NO_HEADER_INDEX))
    return true;
  return GetLastError() == ERROR_INSUFFICIENT_BUFFER;
}

// The address goes on the wire as built; bytes that no request line can
// carry make the request fail here rather than send a broken one.
void CheckSendable(const Text& url) {
  for (unsigned char c : url)
    if (c <= 32 || c == 127) Fail("the address holds a space or a control character");
}

}  // namespace

WinHttpClient::WinHttpClient(const THttpLimits& limits) : limits_(limits) {}
WinHttpClient::~WinHttpClient() = default;

HINTERNET WinHttpClient::Session() {
  if (!session_) {
    session_ = InternetHandle(
        WinHttpOpen(kUserAgent, WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0));
    if (!session_) Fail("opening the session", GetLastError());
    DWORD policy = WINHTTP_OPTION_REDIRECT_POLICY_NEVER;
    WinHttpSetOption(session_.Get(), WINHTTP_OPTION_REDIRECT_POLICY, &policy, sizeof(policy));
  }
  return session_.Get();
}

Text WinHttpClient::Get(const Text& url) {
  const Deadline deadline(limits_.RequestTimeoutMs);
  CheckSendable(url);
  const std::wstring wideUrl = ToWide(url);

  URL_COMPONENTS parts{};
  parts.dwStructSize = sizeof(parts);
  parts.dwSchemeLength = static_cast<DWORD>(-1);
  parts.dwHostNameLength = static_cast<DWORD>(-1);
  parts.dwUrlPathLength = static_cast<DWORD>(-1);
  parts.dwExtraInfoLength = static_cast<DWORD>(-1);
  if (!WinHttpCrackUrl(wideUrl.c_str(), static_cast<DWORD>(wideUrl.size()), 0, &parts))
    Fail("reading the address", GetLastError());
  if (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS)
    Fail("reading the address", ERROR_WINHTTP_UNRECOGNIZED_SCHEME);
  const std::wstring host(parts.lpszHostName, parts.dwHostNameLength);
  // Everything after the authority, exactly as built: path, query and all.
  std::wstring object;
  if (parts.lpszUrlPath && parts.dwUrlPathLength)
    object.assign(parts.lpszUrlPath);
  else if (parts.lpszExtraInfo && parts.dwExtraInfoLength)
    object.assign(parts.lpszExtraInfo);
  if (object.empty() || object[0] != L'/') object.insert(0, L"/");

  HINTERNET session = Session();
  InternetHandle connection(WinHttpConnect(session, host.c_str(), parts.nPort, 0));
  if (!connection) Fail("connecting", GetLastError());

  DWORD flags = WINHTTP_FLAG_ESCAPE_DISABLE | WINHTTP_FLAG_ESCAPE_DISABLE_QUERY;
  if (parts.nScheme == INTERNET_SCHEME_HTTPS) flags |= WINHTTP_FLAG_SECURE;
  InternetHandle request(WinHttpOpenRequest(connection.Get(), L"GET", object.c_str(), L"HTTP/1.1",
                                            WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES, flags));
  if (!request) Fail("opening the request", GetLastError());
  DWORD policy = WINHTTP_OPTION_REDIRECT_POLICY_NEVER;
  WinHttpSetOption(request.Get(), WINHTTP_OPTION_REDIRECT_POLICY, &policy, sizeof(policy));
  if (!WinHttpAddRequestHeaders(request.Get(), kAcceptHeader, static_cast<DWORD>(-1),
                                WINHTTP_ADDREQ_FLAG_ADD | WINHTTP_ADDREQ_FLAG_REPLACE))
    Fail("setting the headers", GetLastError());

  {
    const int left = deadline.Left();
    const int connect = limits_.ConnectTimeoutMs < left ? limits_.ConnectTimeoutMs : left;
    if (!WinHttpSetTimeouts(request.Get(), connect, connect, left, left))
      Fail("setting the time limits", GetLastError());
    // Waiting for the status line has a limit of its own (90 s by default).
    // Wine takes the limits only before sending, Windows at every call.
    SetTimeout(request.Get(), WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, left);
  }
  if (!WinHttpSendRequest(request.Get(), WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0, 0))
    Fail("sending the request", GetLastError());
  const int untilHeaders = deadline.Left();
  SetTimeout(request.Get(), WINHTTP_OPTION_RECEIVE_TIMEOUT, untilHeaders);
  SetTimeout(request.Get(), WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, untilHeaders);
  if (!WinHttpReceiveResponse(request.Get(), nullptr)) Fail("receiving the answer", GetLastError());

  DWORD status = 0;
  if (!QueryNumber(request.Get(), WINHTTP_QUERY_STATUS_CODE, status))
    Fail("reading the status", GetLastError());
  if (status < 200 || status > 299) Fail("the server answered with status " + std::to_string(status));
  if (HasHeader(request.Get(), WINHTTP_QUERY_LOCATION))
    Fail("the answer redirects elsewhere (status " + std::to_string(status) + " with a Location header)");

  DWORD announced = 0;
  const bool hasLength = QueryNumber(request.Get(), WINHTTP_QUERY_CONTENT_LENGTH, announced);
  if (hasLength && announced > kMaxBody) Fail("the answer is longer than 1 MiB");

  Text body;
  char buffer[8192];
  for (;;) {
    SetTimeout(request.Get(), WINHTTP_OPTION_RECEIVE_TIMEOUT, deadline.Left());
    DWORD read = 0;
    if (!WinHttpReadData(request.Get(), buffer, sizeof(buffer), &read)) Fail("reading the answer", GetLastError());
    if (read == 0) break;
    body.append(buffer, read);
    if (body.size() > kMaxBody) Fail("the answer is longer than 1 MiB");
  }
  deadline.Left();
  if (hasLength && body.size() != announced)
    Fail("the answer broke off after " + std::to_string(body.size()) + " of " + std::to_string(announced) +
         " bytes");
  return body;
}
