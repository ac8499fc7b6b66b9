#pragma once
// wbcek over WinHTTP. WinHTTP lives in this pair of files only; wininet.h
// must never be included beside it.
#include <windows.h>
#include <winhttp.h>

#include "platform/Http.h"

// One open HINTERNET (session, connection or request), closed once.
class InternetHandle {
 public:
  InternetHandle() = default;
  explicit InternetHandle(HINTERNET handle) : handle_(handle) {}
  ~InternetHandle() { Reset(); }
  InternetHandle(InternetHandle&& other) noexcept : handle_(other.Release()) {}
  InternetHandle& operator=(InternetHandle&& other) noexcept {
    if (this != &other) {
      Reset();
      handle_ = other.Release();
    }
    return *this;
  }
  InternetHandle(const InternetHandle&) = delete;
  InternetHandle& operator=(const InternetHandle&) = delete;

  HINTERNET Get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }
  HINTERNET Release() {
    HINTERNET handle = handle_;
    handle_ = nullptr;
    return handle;
  }
  void Reset() {
    if (handle_) WinHttpCloseHandle(handle_);
    handle_ = nullptr;
  }

 private:
  HINTERNET handle_ = nullptr;
};

// One session for the life of the process, so the cookies that the service
// sets (a redirect's included) go back on later requests.
class WinHttpClient : public IHttpClient {
 public:
  explicit WinHttpClient(const THttpLimits& limits);
  ~WinHttpClient() override;
  WinHttpClient(const WinHttpClient&) = delete;
  WinHttpClient& operator=(const WinHttpClient&) = delete;
  Text Get(const Text& url) override;

  // The largest body taken; a longer one fails the request.
  static constexpr std::size_t kMaxBody = 1024 * 1024;

 private:
  HINTERNET Session();

  THttpLimits limits_;
  InternetHandle session_;
};
