#pragma once
// WinHTTP's asynchronous mode for one request: the record its callbacks fill
// and the request handle that owns it.
#include <windows.h>
#include <winhttp.h>

#include "platform/win32/Deadline.h"
#include "platform/win32/Win32Handles.h"
#include "platform/win32/WinHttpErrors.h"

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
