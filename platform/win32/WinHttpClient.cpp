#include "platform/win32/WinHttpClient.h"

#include <chrono>
#include <string>

#include "platform/Errors.h"
#include "platform/win32/Win32Errors.h"

namespace {

constexpr wchar_t kUserAgent[] = L"Mozilla/3.0 (compatible; Indy Library)";
constexpr wchar_t kAcceptHeader[] = L"Accept: text/html, */*";

// What Windows allows by default for an answer's head; Wine sets no limit of
// its own, so the head's size is checked here as well.
constexpr DWORD kMaxHead = 64 * 1024;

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
    case ERROR_WINHTTP_HEADER_SIZE_OVERFLOW: return "the answer's headers are too long";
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

// One limit over the whole request: resolving, connecting, sending, the head
// and the body.
class Deadline {
 public:
  explicit Deadline(int milliseconds) : end_(Clock::now() + std::chrono::milliseconds(milliseconds)) {}
  // What is left, at least 1 ms: a step that starts is given a chance.
  DWORD Left() const {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end_ - Clock::now()).count();
    return left > 0 ? static_cast<DWORD>(left) : 1;
  }
  bool Passed() const { return Clock::now() >= end_; }

 private:
  Clock::time_point end_;
};

// What WinHTTP's own threads hand back for one request. The request's
// handle can be closed while a step is still under way (a server that
// drips), so this record lives until the handle's last callback has come,
// and is never touched by the window's thread after it gave the handle up.
class Exchange {
 public:
  static constexpr DWORD kBuffer = 16 * 1024;

  Exchange() : done_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}
  ~Exchange() {
    if (done_) CloseHandle(done_);
  }
  Exchange(const Exchange&) = delete;
  Exchange& operator=(const Exchange&) = delete;

  // Two owners: the caller and the handle's callbacks (until HANDLE_CLOSING).
  void Release() {
    if (InterlockedDecrement(&owners_) == 0) delete this;
  }
  bool Ready() const { return done_ != nullptr; }

  // WinHTTP's threads call this; an unknown context is never passed.
  static void CALLBACK OnStatus(HINTERNET, DWORD_PTR context, DWORD status, LPVOID info, DWORD length) {
    auto* self = reinterpret_cast<Exchange*>(context);
    if (!self) return;
    switch (status) {
      case WINHTTP_CALLBACK_STATUS_SECURE_FAILURE:
        if (info) self->secureFlags_ = *static_cast<DWORD*>(info);
        return;
      case WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING:
        self->Release();
        return;
      case WINHTTP_CALLBACK_STATUS_REQUEST_ERROR:
        self->error_ = info ? static_cast<WINHTTP_ASYNC_RESULT*>(info)->dwError : ERROR_WINHTTP_INTERNAL_ERROR;
        break;
      case WINHTTP_CALLBACK_STATUS_DATA_AVAILABLE:
        self->read_ = info ? *static_cast<DWORD*>(info) : 0;
        break;
      case WINHTTP_CALLBACK_STATUS_READ_COMPLETE:
        self->read_ = length;
        break;
      case WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE:
      case WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE:
        break;
      default:
        return;
    }
    SetEvent(self->done_);
  }

  // Before each step: one completion at a time is awaited.
  void Arm() {
    error_ = 0;
    read_ = 0;
    ResetEvent(done_);
  }

  // Waits for the step's completion within the deadline. False when the
  // time ran out; the step's error code otherwise (0 for success).
  bool Await(const Deadline& deadline, DWORD& error) {
    if (WaitForSingleObject(done_, deadline.Left()) != WAIT_OBJECT_0) return false;
    error = error_;
    return true;
  }

  // The bytes that the last step made available, or read.
  DWORD Count() const { return read_; }
  char* Buffer() { return buffer_; }
  DWORD SecureFlags() const { return secureFlags_; }

 private:
  volatile LONG owners_ = 2;
  HANDLE done_;
  DWORD error_ = 0;
  DWORD read_ = 0;
  DWORD secureFlags_ = 0;
  char buffer_[kBuffer];
};

// The request's handle and its exchange. Closing the handle cancels whatever
// step is under way; the window does not wait for that to finish.
class AsyncRequest {
 public:
  explicit AsyncRequest(HINTERNET handle) : handle_(handle), exchange_(new Exchange) {
    if (!handle_) {
      const DWORD code = GetLastError();
      Drop();
      Fail("opening the request", code);
    }
    if (!exchange_->Ready()) {
      const DWORD code = GetLastError();
      Drop();
      Fail("opening the request", code);
    }
    DWORD_PTR context = reinterpret_cast<DWORD_PTR>(exchange_);
    const DWORD notices = WINHTTP_CALLBACK_FLAG_ALL_COMPLETIONS | WINHTTP_CALLBACK_FLAG_HANDLES |
                          WINHTTP_CALLBACK_FLAG_SECURE_FAILURE;
    if (!WinHttpSetOption(handle_.Get(), WINHTTP_OPTION_CONTEXT_VALUE, &context, sizeof(context)) ||
        WinHttpSetStatusCallback(handle_.Get(), &Exchange::OnStatus, notices, 0) ==
            WINHTTP_INVALID_STATUS_CALLBACK) {
      const DWORD code = GetLastError();
      Drop();
      Fail("opening the request", code);
    }
  }
  ~AsyncRequest() {
    // The callbacks' share goes with the handle's closing notice.
    handle_.Reset();
    exchange_->Release();
  }
  AsyncRequest(const AsyncRequest&) = delete;
  AsyncRequest& operator=(const AsyncRequest&) = delete;

  HINTERNET Get() const { return handle_.Get(); }
  Exchange& State() { return *exchange_; }

  // Runs one asynchronous step: `start` begins it, the wait ends it at the
  // deadline at the latest.
  template <class Start>
  void Step(const Deadline& deadline, const char* step, Start start) {
    // Under Wine a step may run whole on this thread (a read that meets a
    // chunk's end takes in the next size line there) and set the event
    // before the wait: so the deadline is checked before each start too.
    if (deadline.Passed()) Fail(step, ERROR_WINHTTP_TIMEOUT);
    exchange_->Arm();
    if (!start()) Fail(step, GetLastError());
    DWORD error = 0;
    if (!exchange_->Await(deadline, error)) Fail(step, ERROR_WINHTTP_TIMEOUT);
    if (error == ERROR_WINHTTP_SECURE_FAILURE && exchange_->SecureFlags()) Fail(step, SecureCode());
    if (error) Fail(step, error);
  }

 private:
  // No callback will come for a handle that never got one: both shares go.
  void Drop() {
    handle_.Reset();
    exchange_->Release();
    exchange_->Release();
    exchange_ = nullptr;
  }

  DWORD SecureCode() const {
    const DWORD flags = exchange_->SecureFlags();
    if (flags & WINHTTP_CALLBACK_STATUS_FLAG_INVALID_CA) return ERROR_WINHTTP_SECURE_INVALID_CA;
    if (flags & WINHTTP_CALLBACK_STATUS_FLAG_CERT_CN_INVALID) return ERROR_WINHTTP_SECURE_CERT_CN_INVALID;
    if (flags & WINHTTP_CALLBACK_STATUS_FLAG_CERT_DATE_INVALID) return ERROR_WINHTTP_SECURE_CERT_DATE_INVALID;
    if (flags & WINHTTP_CALLBACK_STATUS_FLAG_CERT_REVOKED) return ERROR_WINHTTP_SECURE_CERT_REVOKED;
    if (flags & WINHTTP_CALLBACK_STATUS_FLAG_INVALID_CERT) return ERROR_WINHTTP_SECURE_INVALID_CERT;
    return ERROR_WINHTTP_SECURE_FAILURE;
  }

  InternetHandle handle_;
  Exchange* exchange_;
};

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
    if (c <= 32 || c == 127) Fail("the address holds a space or a control character");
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

// The status, the head and the announced length of an answer that has
// arrived whole; a failure for everything but a plain 2xx answer.
bool CheckHead(HINTERNET request, DWORD& announced) {
  if (HeaderSize(request, WINHTTP_QUERY_RAW_HEADERS_CRLF) / sizeof(wchar_t) > kMaxHead)
    Fail("receiving the answer", ERROR_WINHTTP_HEADER_SIZE_OVERFLOW);
  // Only an HTTP/1.x status line is an answer (Wine takes any line for one).
  const std::wstring version = HeaderText(request, WINHTTP_QUERY_VERSION);
  if (version != L"HTTP/1.0" && version != L"HTTP/1.1") Fail("the server's answer is not HTTP/1.x");
  DWORD status = 0;
  if (!QueryNumber(request, WINHTTP_QUERY_STATUS_CODE, status)) Fail("reading the status", GetLastError());
  if (status < 200 || status > 299) Fail("the server answered with status " + std::to_string(status));
  if (HeaderSize(request, WINHTTP_QUERY_LOCATION))
    Fail("the answer redirects elsewhere (status " + std::to_string(status) + " with a Location header)");
  const bool hasLength = QueryNumber(request, WINHTTP_QUERY_CONTENT_LENGTH, announced);
  if (hasLength && announced > WinHttpClient::kMaxBody) Fail("the answer is longer than 1 MiB");
  return hasLength;
}

}  // namespace

WinHttpClient::WinHttpClient(const THttpLimits& limits) : limits_(limits) {}
WinHttpClient::~WinHttpClient() = default;

HINTERNET WinHttpClient::Session() {
  if (!session_) {
    // Asynchronous, so that a step under way can be given up at the deadline
    // instead of waiting on a server that sends a byte now and then.
    session_ = InternetHandle(WinHttpOpen(kUserAgent, WINHTTP_ACCESS_TYPE_NO_PROXY, WINHTTP_NO_PROXY_NAME,
                                          WINHTTP_NO_PROXY_BYPASS, WINHTTP_FLAG_ASYNC));
    if (!session_) Fail("opening the session", GetLastError());
    DWORD policy = WINHTTP_OPTION_REDIRECT_POLICY_NEVER;
    WinHttpSetOption(session_.Get(), WINHTTP_OPTION_REDIRECT_POLICY, &policy, sizeof(policy));
  }
  return session_.Get();
}

Text WinHttpClient::Get(const Text& url) {
  const Deadline deadline(limits_.RequestTimeoutMs);
  CheckSendable(url);
  const Target target = ReadAddress(url);

  HINTERNET session = Session();
  InternetHandle connection(WinHttpConnect(session, target.host.c_str(), target.port, 0));
  if (!connection) Fail("connecting", GetLastError());

  DWORD flags = WINHTTP_FLAG_ESCAPE_DISABLE | WINHTTP_FLAG_ESCAPE_DISABLE_QUERY;
  if (target.scheme == INTERNET_SCHEME_HTTPS) flags |= WINHTTP_FLAG_SECURE;
  AsyncRequest request(WinHttpOpenRequest(connection.Get(), L"GET", target.object.c_str(), L"HTTP/1.1",
                                          WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES, flags));
  const HINTERNET handle = request.Get();
  DWORD policy = WINHTTP_OPTION_REDIRECT_POLICY_NEVER;
  WinHttpSetOption(handle, WINHTTP_OPTION_REDIRECT_POLICY, &policy, sizeof(policy));
  DWORD maxHead = kMaxHead;
  WinHttpSetOption(handle, WINHTTP_OPTION_MAX_RESPONSE_HEADER_SIZE, &maxHead, sizeof(maxHead));
  if (!WinHttpAddRequestHeaders(handle, kAcceptHeader, static_cast<DWORD>(-1),
                                WINHTTP_ADDREQ_FLAG_ADD | WINHTTP_ADDREQ_FLAG_REPLACE))
    Fail("setting the headers", GetLastError());

  // WinHTTP's own limits too, though they restart with every byte that
  // arrives; the deadline below is what holds.
  const int left = static_cast<int>(deadline.Left());
  const int connect = limits_.ConnectTimeoutMs < left ? limits_.ConnectTimeoutMs : left;
  if (!WinHttpSetTimeouts(handle, connect, connect, left, left)) Fail("setting the time limits", GetLastError());
  DWORD untilHeaders = static_cast<DWORD>(left);
  WinHttpSetOption(handle, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &untilHeaders, sizeof(untilHeaders));

  // A step that completes at once may report before its call returns; the
  // exchange's event is armed before each call for that reason.
  Exchange& state = request.State();
  const DWORD_PTR context = reinterpret_cast<DWORD_PTR>(&state);
  request.Step(deadline, "sending the request", [&] {
    return WinHttpSendRequest(handle, WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0, context);
  });
  request.Step(deadline, "receiving the answer", [&] { return WinHttpReceiveResponse(handle, nullptr); });

  DWORD announced = 0;
  const bool hasLength = CheckHead(handle, announced);

  // Wine reads on the calling thread, and until the buffer is full, when
  // some data is already there: so only what is there is ever asked for.
  Text body;
  for (;;) {
    request.Step(deadline, "reading the answer", [&] { return WinHttpQueryDataAvailable(handle, nullptr); });
    const DWORD available = state.Count();
    if (available == 0) break;
    const DWORD ask = available < Exchange::kBuffer ? available : Exchange::kBuffer;
    request.Step(deadline, "reading the answer",
                 [&] { return WinHttpReadData(handle, state.Buffer(), ask, nullptr); });
    const DWORD read = state.Count();
    if (read == 0) break;
    body.append(state.Buffer(), read);
    if (body.size() > kMaxBody) Fail("the answer is longer than 1 MiB");
  }
  if (hasLength && body.size() != announced)
    Fail("the answer broke off after " + std::to_string(body.size()) + " of " + std::to_string(announced) +
         " bytes");
  return body;
}
