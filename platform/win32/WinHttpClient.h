#pragma once
// The HTTP client over WinHTTP. WinHTTP's calls stay in the WinHttp* files
// of this folder (the client, one request's steps in WinHttpSteps.h, the
// errors in WinHttpErrors.h; its handle owner in Win32Handles.h); wininet.h
// must never be included beside them.
#include <windows.h>
#include <winhttp.h>

#include "platform/win32/Win32Handles.h"
#include "platform/Http.h"
#include "platform/Update.h"

// One session for the life of the process, so the cookies that a server
// sets go back on later requests. A redirect is never followed: it fails.
class WinHttpClient : public IHttpClient, public IDownloader {
 public:
  explicit WinHttpClient(const HttpTimeLimits& limits);
  ~WinHttpClient() override;
  WinHttpClient(const WinHttpClient&) = delete;
  WinHttpClient& operator=(const WinHttpClient&) = delete;
  SecretText Get(const Text& url) override;
  void Download(const Text& url, std::uint64_t maxBytes, int totalMs, IDownloadSink& sink) override;

  // The largest body taken; a longer one fails the request.
  static constexpr std::size_t kMaxBody = 1024 * 1024;

 private:
  HINTERNET Session();

  HttpTimeLimits limits_;
  InternetHandle session_;
};
