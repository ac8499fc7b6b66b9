#pragma once
#include "app/Degerler.h"
#include "platform/Http.h"

// wbcek over WinHTTP: one session for the life of the process.
class WinHttpClient : public IHttpClient {
 public:
  explicit WinHttpClient(const THttpLimits& limits);
  ~WinHttpClient() override;
  WinHttpClient(const WinHttpClient&) = delete;
  WinHttpClient& operator=(const WinHttpClient&) = delete;
  Text Get(const Text& url) override;

 private:
  THttpLimits limits_;
};
