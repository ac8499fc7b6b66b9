#include "platform/win32/WinHttpClient.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <string>

#include "base/Wipe.h"
#include "platform/CallWorker.h"
#include "platform/Errors.h"
#include "platform/win32/Deadline.h"
#include "platform/win32/WinHttpErrors.h"
#include "platform/win32/WinHttpSteps.h"

// The request itself: the address, the head's checks and the body; the
// steps are in WinHttpSteps.h, the error texts in WinHttpErrors.cpp.
namespace {

constexpr wchar_t kUserAgent[] = L"Mozilla/3.0 (compatible; Indy Library)";
constexpr wchar_t kAcceptHeader[] = L"Accept: text/html, */*";

// What Windows allows by default for an answer's head; Wine sets no limit of
// its own, so the head's size is checked here as well.
constexpr DWORD kMaxHead = 64 * 1024;

bool QueryNumber(HINTERNET request, DWORD query, DWORD& value) {
  DWORD size = sizeof(value);
  return WinHttpQueryHeaders(request, query | WINHTTP_QUERY_FLAG_NUMBER, WINHTTP_HEADER_NAME_BY_INDEX,
                             &value, &size, WINHTTP_NO_HEADER_INDEX) != FALSE;
}

// The size in bytes of a header's text (the whole head for RAW_HEADERS);
// 0 when the answer has none.
DWORD HeaderSize(HINTERNET request, DWORD query) {
  DWORD size = 0;
  if (WinHttpQueryHeaders(request, query, WINHTTP_HEADER_NAME_BY_INDEX, WINHTTP_NO_OUTPUT_BUFFER, &size,
                          WINHTTP_NO_HEADER_INDEX))
    return 0;
  return GetLastError() == ERROR_INSUFFICIENT_BUFFER ? size : 0;
}

std::wstring HeaderText(HINTERNET request, DWORD query) {
  const DWORD size = HeaderSize(request, query);
  if (!size) return {};
  std::wstring text(size / sizeof(wchar_t) + 1, L'\0');
  DWORD got = static_cast<DWORD>(text.size() * sizeof(wchar_t));
  if (!WinHttpQueryHeaders(request, query, WINHTTP_HEADER_NAME_BY_INDEX, text.data(), &got,
                           WINHTTP_NO_HEADER_INDEX))
    return {};
  text.resize(got / sizeof(wchar_t));
  return text;
}

// The address goes on the wire as built; bytes that no request line can
// carry make the request fail here rather than send a broken one.
void CheckSendable(const Text& url) {
  for (unsigned char c : url)
    if (c <= 32 || c == 127) Fail(HttpCause::Transport, "the address holds a space or a control character");
}

struct Target {
  INTERNET_SCHEME scheme;
  std::wstring host;
  INTERNET_PORT port;
  std::wstring object;  // everything after the authority, exactly as built
};

Target ReadAddress(const Text& url) {
  const std::wstring wideUrl = ToWide(url);
  URL_COMPONENTS cracked{};
  cracked.dwStructSize = sizeof(cracked);
  cracked.dwSchemeLength = static_cast<DWORD>(-1);
  cracked.dwHostNameLength = static_cast<DWORD>(-1);
  cracked.dwUrlPathLength = static_cast<DWORD>(-1);
  cracked.dwExtraInfoLength = static_cast<DWORD>(-1);
  if (!WinHttpCrackUrl(wideUrl.c_str(), static_cast<DWORD>(wideUrl.size()), 0, &cracked))
    Fail("reading the address", GetLastError());
  if (cracked.nScheme != INTERNET_SCHEME_HTTP && cracked.nScheme != INTERNET_SCHEME_HTTPS)
    Fail("reading the address", ERROR_WINHTTP_UNRECOGNIZED_SCHEME);
  Target target{cracked.nScheme, std::wstring(cracked.lpszHostName, cracked.dwHostNameLength), cracked.nPort, {}};
  if (cracked.lpszUrlPath && cracked.dwUrlPathLength)
    target.object.assign(cracked.lpszUrlPath);
  else if (cracked.lpszExtraInfo && cracked.dwExtraInfoLength)
    target.object.assign(cracked.lpszExtraInfo);
  if (target.object.empty() || target.object[0] != L'/') target.object.insert(0, L"/");
  return target;
}

// The announced length, when the answer has one. Every Content-Length
// header (and every value of a list in one) must name the same number:
// with two, which one holds cannot be known, and the answer is refused.
bool ReadLength(HINTERNET request, DWORD& announced, std::uint64_t maxBody) {
  std::wstring seen;
  for (DWORD index = 0;; ++index) {
    DWORD size = 0, at = index;
    WinHttpQueryHeaders(request, WINHTTP_QUERY_CONTENT_LENGTH, WINHTTP_HEADER_NAME_BY_INDEX,
                        WINHTTP_NO_OUTPUT_BUFFER, &size, &at);
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || size == 0) break;
    std::wstring text(size / sizeof(wchar_t) + 1, L'\0');
    DWORD got = static_cast<DWORD>(text.size() * sizeof(wchar_t));
    at = index;
    if (!WinHttpQueryHeaders(request, WINHTTP_QUERY_CONTENT_LENGTH, WINHTTP_HEADER_NAME_BY_INDEX, text.data(),
                             &got, &at))
      break;
    text.resize(got / sizeof(wchar_t));
    std::size_t start = 0;
    for (;;) {
      const std::size_t comma = text.find(L',', start);
      std::wstring value = text.substr(start, comma == std::wstring::npos ? std::wstring::npos : comma - start);
      const std::size_t first = value.find_first_not_of(L" \t"), last = value.find_last_not_of(L" \t");
      value = first == std::wstring::npos ? std::wstring() : value.substr(first, last - first + 1);
      if (value.empty() || value.find_first_not_of(L"0123456789") != std::wstring::npos)
        Fail(HttpCause::Transport, "the answer's Content-Length is not a number");
      if (seen.empty()) seen = value;
      else if (value != seen) Fail(HttpCause::Transport, "the answer carries two different Content-Length values");
      if (comma == std::wstring::npos) break;
      start = comma + 1;
    }
  }
  if (seen.empty()) return false;
  const std::size_t digits = seen.size() - std::min(seen.find_first_not_of(L'0'), seen.size() - 1);
  const std::string tooLong = "the answer is longer than " + std::to_string(maxBody) + " bytes";
  if (digits > 9) Fail(HttpCause::TooLarge, tooLong);
  if (!QueryNumber(request, WINHTTP_QUERY_CONTENT_LENGTH, announced)) Fail(HttpCause::TooLarge, tooLong);
  return true;
}

// The status, the head and the announced length of an answer that has
// arrived whole; a failure for everything but a plain 2xx answer.
bool CheckHead(HINTERNET request, DWORD& announced, std::uint64_t maxBody = WinHttpClient::kMaxBody) {
  if (HeaderSize(request, WINHTTP_QUERY_RAW_HEADERS_CRLF) / sizeof(wchar_t) > kMaxHead)
    Fail("receiving the answer", ERROR_WINHTTP_HEADER_SIZE_OVERFLOW);
  // Only an HTTP/1.x status line is an answer (Wine takes any line for one).
  const std::wstring version = HeaderText(request, WINHTTP_QUERY_VERSION);
  if (version != L"HTTP/1.0" && version != L"HTTP/1.1")
    Fail(HttpCause::Transport, "the server's answer is not HTTP/1.x");
  DWORD status = 0;
  if (!QueryNumber(request, WINHTTP_QUERY_STATUS_CODE, status)) Fail("reading the status", GetLastError());
  if (status >= 300 && status <= 399)
    Fail(HttpCause::Redirected, "the answer redirects elsewhere (status " + std::to_string(status) + ")", status);
  if (status < 200 || status > 299)
    Fail(HttpCause::Status, "the server answered with status " + std::to_string(status), status);
  if (HeaderSize(request, WINHTTP_QUERY_LOCATION))
    Fail(HttpCause::Redirected,
         "the answer redirects elsewhere (status " + std::to_string(status) + " with a Location header)", status);
  const bool hasLength = ReadLength(request, announced, maxBody);
  if (hasLength && announced > maxBody)
    Fail(HttpCause::TooLarge, "the answer is longer than " + std::to_string(maxBody) + " bytes");
  return hasLength;
}

}  // namespace

WinHttpClient::WinHttpClient(const HttpTimeLimits& limits) : limits_(limits) {}
WinHttpClient::~WinHttpClient() = default;

HINTERNET WinHttpClient::Session() {
  if (!session_) {
    // Synchronous: the request runs on a worker that is given up at the
    // deadline (see Get), so no step needs to be stopped from outside, and
    // WinHTTP needs no threads of its own for the steps.
    session_ = InternetHandle(WinHttpOpen(kUserAgent, WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME,
                                          WINHTTP_NO_PROXY_BYPASS, 0));
    if (!session_) Fail("opening the session", GetLastError());
    DWORD policy = WINHTTP_OPTION_REDIRECT_POLICY_NEVER;
    WinHttpSetOption(session_.Get(), WINHTTP_OPTION_REDIRECT_POLICY, &policy, sizeof(policy));
  }
  return session_.Get();
}

namespace {

// The GET of the target, as every request of this client opens it: a
// redirect is never followed and the head's size is bounded. Null when
// WinHTTP refused; the SyncRequest that takes it says so.
HINTERNET OpenGet(HINTERNET connection, const Target& target) {
  DWORD flags = WINHTTP_FLAG_ESCAPE_DISABLE | WINHTTP_FLAG_ESCAPE_DISABLE_QUERY;
  if (target.scheme == INTERNET_SCHEME_HTTPS) flags |= WINHTTP_FLAG_SECURE;
  const HINTERNET handle = WinHttpOpenRequest(connection, L"GET", target.object.c_str(), L"HTTP/1.1",
                                              WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES, flags);
  if (handle) {
    DWORD policy = WINHTTP_OPTION_REDIRECT_POLICY_NEVER;
    WinHttpSetOption(handle, WINHTTP_OPTION_REDIRECT_POLICY, &policy, sizeof(policy));
    DWORD maxHead = kMaxHead;
    WinHttpSetOption(handle, WINHTTP_OPTION_MAX_RESPONSE_HEADER_SIZE, &maxHead, sizeof(maxHead));
  }
  return handle;
}

// The GET of the target with its headers and WinHTTP's own limits, which
// restart with every byte that arrives: the deadline is what holds.
std::unique_ptr<SyncRequest> PrepareGet(HINTERNET connection, const Target& target, const HttpTimeLimits& limits,
                                        const Deadline& deadline, StepMark& mark) {
  auto request = std::make_unique<SyncRequest>(OpenGet(connection, target), mark);
  const HINTERNET handle = request->Get();
  if (!WinHttpAddRequestHeaders(handle, kAcceptHeader, static_cast<DWORD>(-1),
                                WINHTTP_ADDREQ_FLAG_ADD | WINHTTP_ADDREQ_FLAG_REPLACE))
    Fail("setting the headers", GetLastError());
  const int left = static_cast<int>(deadline.Left());
  const int connect = limits.ConnectTimeoutMs < left ? limits.ConnectTimeoutMs : left;
  if (!WinHttpSetTimeouts(handle, connect, connect, left, left)) Fail("setting the time limits", GetLastError());
  DWORD untilHeaders = static_cast<DWORD>(left);
  WinHttpSetOption(handle, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &untilHeaders, sizeof(untilHeaders));
  return request;
}

// The request itself, on the worker: everything it uses is its own.
SecretText Fetch(HINTERNET session, const Target& target, const HttpTimeLimits& limits_, const Deadline& deadline,
                 StepMark& mark) {
  InternetHandle connection(WinHttpConnect(session, target.host.c_str(), target.port, 0));
  if (!connection) Fail("connecting", GetLastError());

  // A kept-alive line that the server closed as the request went out is
  // asked again once, by a request of its own, which WinHTTP puts on a new
  // line (the closed one is gone from its pool); nothing else is asked again.
  std::unique_ptr<SyncRequest> asked;
  for (bool first = true;; first = false) {
    asked = PrepareGet(connection.Get(), target, limits_, deadline, mark);
    const HINTERNET handle = asked->Get();
    const char* step = "sending the request";
    DWORD error = asked->TryStep(deadline, step, [&] {
      return WinHttpSendRequest(handle, WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0, 0);
    });
    if (!error) {
      step = "receiving the answer";
      error = asked->TryStep(deadline, step, [&] { return WinHttpReceiveResponse(handle, nullptr); });
    }
    if (!error) break;
    if (!first || !asked->ClosedBeforeAnswer(error)) Fail(step, error);
  }
  SyncRequest& request = *asked;
  const HINTERNET handle = request.Get();

  DWORD announced = 0;
  const bool hasLength = CheckHead(handle, announced);

  // Wine reads until the buffer is full when some data is already there:
  // so only what is there is ever asked for.
  // The body may hold a secret: every block it outgrows is wiped.
  SecretText body;
  for (;;) {
    DWORD available = 0;
    request.Step(deadline, "reading the answer", [&] { return WinHttpQueryDataAvailable(handle, &available); });
    if (available == 0) break;
    const DWORD ask = available < SyncRequest::kBuffer ? available : SyncRequest::kBuffer;
    DWORD read = 0;
    request.Step(deadline, "reading the answer",
                 [&] { return WinHttpReadData(handle, request.Buffer(), ask, &read); });
    if (read == 0) break;
    body.Append(request.Buffer(), read);
    WipeBytes(request.Buffer(), read);
    if (body.Size() > WinHttpClient::kMaxBody) Fail(HttpCause::TooLarge, "the answer is longer than 1 MiB");
  }
  if (hasLength && body.Size() != announced)
    Fail(HttpCause::BrokeOff,
         "the answer broke off after " + std::to_string(body.Size()) + " of " + std::to_string(announced) + " bytes");
  return body;
}

// What the worker hands back; it may outlive the wait.
struct Outcome {
  SecretText body;
  std::exception_ptr error;
  StepMark step;
};

}  // namespace

SecretText WinHttpClient::Get(const Text& url) {
  const Deadline deadline(limits_.RequestTimeoutMs);
  CheckSendable(url);
  const Target target = ReadAddress(url);
  HINTERNET session = Session();

  // The window's thread waits for the request only until the deadline. A
  // step may block its thread past it (WinHTTP's own limits restart with
  // every byte that arrives), so the request runs on a worker, given up at
  // the deadline.
  auto outcome = std::make_shared<Outcome>();
  const HttpTimeLimits limits = limits_;
  // A little past the deadline, so that a step that WinHTTP's own limit
  // ends at the deadline reports in its own words.
  constexpr DWORD kReportMargin = 200;
  CallWorker request([outcome, session, target, limits, deadline] {
    try {
      outcome->body = Fetch(session, target, limits, deadline, outcome->step);
    } catch (...) {
      outcome->error = std::current_exception();
    }
  });
  const bool ended = request.Wait(static_cast<long>(deadline.Left() + kReportMargin));
  if (!ended) Fail(outcome->step.Get(), ERROR_WINHTTP_TIMEOUT);
  if (outcome->error) std::rethrow_exception(outcome->error);
  return std::move(outcome->body);
}

void WinHttpClient::Download(const Text& url, std::uint64_t maxBytes, int totalMs, IDownloadSink& sink) {
  // The whole download's limit holds however the bytes come: a slow but
  // moving body is ended at it.
  const Deadline whole(totalMs);
  CheckSendable(url);
  const Target target = ReadAddress(url);
  HINTERNET session = Session();
  // On the caller's own thread (the updater's worker): each step is bounded
  // by WinHTTP's limits, which restart with every byte, so a download that
  // moves goes on and one that stops for the request limit fails.
  const DWORD limit = static_cast<DWORD>(limits_.RequestTimeoutMs);
  InternetHandle connection(WinHttpConnect(session, target.host.c_str(), target.port, 0));
  if (!connection) Fail("connecting", GetLastError());
  StepMark mark;
  SyncRequest request(OpenGet(connection.Get(), target), mark);
  const HINTERNET handle = request.Get();
  const int connect = limits_.ConnectTimeoutMs;
  if (!WinHttpSetTimeouts(handle, connect, connect, static_cast<int>(limit), static_cast<int>(limit)))
    Fail("setting the time limits", GetLastError());
  WinHttpSetOption(handle, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, const_cast<DWORD*>(&limit), sizeof(limit));

  // The head within the request limit, as for any request.
  const Deadline head(limits_.RequestTimeoutMs);
  request.Step(head, "sending the request", [&] {
    return WinHttpSendRequest(handle, WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0, 0);
  });
  request.Step(head, "receiving the answer", [&] { return WinHttpReceiveResponse(handle, nullptr); });
  DWORD announced = 0;
  const bool hasLength = CheckHead(handle, announced, maxBytes);
  sink.Begin(hasLength ? std::optional<std::uint64_t>(announced) : std::nullopt);

  std::uint64_t received = 0;
  for (;;) {
    // Each read has the request limit from its start: a stalled body ends.
    const Deadline quiet(limits_.RequestTimeoutMs);
    DWORD available = 0;
    request.Step(quiet, "reading the answer", [&] { return WinHttpQueryDataAvailable(handle, &available); });
    // Wine ends a wait that met the limit as if the body had ended.
    if (available == 0 && hasLength && received < announced && quiet.Passed())
      Fail("reading the answer", ERROR_WINHTTP_TIMEOUT);
    if (available == 0) break;
    const DWORD ask = available < SyncRequest::kBuffer ? available : SyncRequest::kBuffer;
    DWORD read = 0;
    request.Step(quiet, "reading the answer", [&] { return WinHttpReadData(handle, request.Buffer(), ask, &read); });
    if (read == 0) break;
    received += read;
    if (received > maxBytes)
      Fail(HttpCause::TooLarge, "the answer is longer than " + std::to_string(maxBytes) + " bytes");
    sink.Write(request.Buffer(), read);
    if (whole.Passed()) Fail(HttpCause::TooSlow, "the whole answer did not come within its limit");
  }
  if (hasLength && received != announced)
    Fail(HttpCause::BrokeOff,
         "the answer broke off after " + std::to_string(received) + " of " + std::to_string(announced) + " bytes");
}
