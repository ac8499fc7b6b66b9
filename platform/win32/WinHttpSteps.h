#pragma once
// One request's handle and its steps, in WinHTTP's synchronous mode: each
// step blocks the thread that calls it, so the request runs on a worker that
// the caller gives up at the deadline (see WinHttpClient.cpp).
#include <windows.h>
#include <winhttp.h>

#include <atomic>

#include "platform/win32/Deadline.h"
#include "platform/win32/Win32Handles.h"
#include "platform/win32/WinHttpErrors.h"

// The step under way, shared with the caller that waits: when it gives the
// request up, its words for the failure name this step.
class StepMark {
 public:
  void Set(const char* step) { step_.store(step); }
  const char* Get() const { return step_.load(); }

 private:
  std::atomic<const char*> step_{"connecting"};
};

class SyncRequest {
 public:
  static constexpr DWORD kBuffer = 16 * 1024;

  SyncRequest(HINTERNET handle, StepMark& mark) : handle_(handle), mark_(mark) {
    if (!handle_) Fail("opening the request", GetLastError());
    // The certificate's faults come only by the status callback, on the
    // thread of the step that meets them.
    // Also whether the request opens a line of its own and how many bytes
    // of the answer have come (see ClosedBeforeAnswer).
    DWORD_PTR context = reinterpret_cast<DWORD_PTR>(this);
    const DWORD notices = WINHTTP_CALLBACK_FLAG_SECURE_FAILURE | WINHTTP_CALLBACK_FLAG_CONNECT_TO_SERVER |
                          WINHTTP_CALLBACK_FLAG_RECEIVE_RESPONSE;
    if (!WinHttpSetOption(handle_.Get(), WINHTTP_OPTION_CONTEXT_VALUE, &context, sizeof(context)) ||
        WinHttpSetStatusCallback(handle_.Get(), &SyncRequest::OnStatus, notices, 0) ==
            WINHTTP_INVALID_STATUS_CALLBACK)
      Fail("opening the request", GetLastError());
  }
  SyncRequest(const SyncRequest&) = delete;
  SyncRequest& operator=(const SyncRequest&) = delete;

  HINTERNET Get() const { return handle_.Get(); }
  char* Buffer() { return buffer_; }

  // Runs one step: `run` makes the call and says whether it succeeded. The
  // deadline is checked before each start; a step under way is bounded by
  // WinHTTP's own limits and by the caller giving the request up.
  template <class Run>
  void Step(const Deadline& deadline, const char* step, Run run) {
    if (const DWORD error = TryStep(deadline, step, run)) Fail(step, error);
  }

  // The same, but the failure's code is returned (0: the step succeeded).
  template <class Run>
  DWORD TryStep(const Deadline& deadline, const char* step, Run run) {
    mark_.Set(step);
    if (deadline.Passed()) return ERROR_WINHTTP_TIMEOUT;
    secureFlags_ = 0;
    if (run()) return 0;
    const DWORD error = GetLastError();
    if (error == ERROR_WINHTTP_SECURE_FAILURE && secureFlags_) return SecureCode();
    return error;
  }

  // Whether a failure of sending or of the answer's head is a kept-alive
  // line that the server closed as the request went out: the request went
  // on a line an earlier request had opened, the line was closed or reset,
  // and no byte of the answer came. A browser asks such a GET again.
  bool ClosedBeforeAnswer(DWORD error) const {
    const bool closed = error == ERROR_WINHTTP_CONNECTION_ERROR || error == ERROR_WINHTTP_INVALID_SERVER_RESPONSE ||
                        error == WSAECONNRESET || error == WSAECONNABORTED;
    return closed && !newLine_ && received_ == 0;
  }

 private:
  static void CALLBACK OnStatus(HINTERNET, DWORD_PTR context, DWORD status, LPVOID info, DWORD size) {
    auto* self = reinterpret_cast<SyncRequest*>(context);
    if (!self) return;
    if (status == WINHTTP_CALLBACK_STATUS_SECURE_FAILURE && info) self->secureFlags_ = *static_cast<DWORD*>(info);
    if (status == WINHTTP_CALLBACK_STATUS_CONNECTING_TO_SERVER) self->newLine_ = true;
    // Wine reports a read that failed as -1 bytes.
    if (status == WINHTTP_CALLBACK_STATUS_RESPONSE_RECEIVED && info && size >= sizeof(int)) {
      const int got = *static_cast<int*>(info);
      if (got > 0) self->received_ += static_cast<DWORD>(got);
    }
  }

  DWORD SecureCode() const {
    const DWORD flags = secureFlags_;
    if (flags & WINHTTP_CALLBACK_STATUS_FLAG_INVALID_CA) return ERROR_WINHTTP_SECURE_INVALID_CA;
    if (flags & WINHTTP_CALLBACK_STATUS_FLAG_CERT_CN_INVALID) return ERROR_WINHTTP_SECURE_CERT_CN_INVALID;
    if (flags & WINHTTP_CALLBACK_STATUS_FLAG_CERT_DATE_INVALID) return ERROR_WINHTTP_SECURE_CERT_DATE_INVALID;
    if (flags & WINHTTP_CALLBACK_STATUS_FLAG_CERT_REVOKED) return ERROR_WINHTTP_SECURE_CERT_REVOKED;
    if (flags & WINHTTP_CALLBACK_STATUS_FLAG_INVALID_CERT) return ERROR_WINHTTP_SECURE_INVALID_CERT;
    return ERROR_WINHTTP_SECURE_FAILURE;
  }

  InternetHandle handle_;
  StepMark& mark_;
  DWORD secureFlags_ = 0;
  bool newLine_ = false;
  DWORD received_ = 0;
  char buffer_[kBuffer];
};
