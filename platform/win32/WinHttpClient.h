#pragma once
// wbcek over WinHTTP. WinHTTP's calls live in this pair of files only (its
// handle owner in platform/win32/Win32Handles.h); wininet.h must never be included
// beside it.
#include <windows.h>
#include <winhttp.h>

#include "platform/win32/Win32Handles.h"
#include "platform/Http.h"
#include "platform/Update.h"

// One session for the life of the process, so the cookies that the service
// sets (a redirect's included) go back on later requests.
class WinHttpClient : public IHttpClient, public IDownloader {
 public:
  explicit WinHttpClient(const HttpTimeLimits& limits);
  ~WinHttpClient() override;
  WinHttpClient(const WinHttpClient&) = delete;
  WinHttpClient& operator=(const WinHttpClient&) = delete;
  SecretText Get(const Text& url) override;
  void Download(const Text& url, std::uint64_t maxBytes, IDownloadSink& sink) override;

  // The largest body taken; a longer one fails the request.
  static constexpr std::size_t kMaxBody = 1024 * 1024;

 private:
  HINTERNET Session();

  HttpTimeLimits limits_;
  InternetHandle session_;
};
