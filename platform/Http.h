#pragma once
// An HTTP client: GETs within time limits.
#include "base/Secret.h"
#include "base/Texts.h"

// Limits of one request, in milliseconds.
struct HttpTimeLimits {
  int ConnectTimeoutMs = 10000;
  int RequestTimeoutMs = 30000;
};

class IHttpClient {
 public:
  virtual ~IHttpClient() = default;
  // One GET of the address as given. Returns the body byte for byte (held as
  // a secret, since a body may carry one); throws
  // HttpError on every failure (no connection, broken transfer, a status
  // outside 200..299, a Location header, a time limit, a body over 1 MiB).
  virtual SecretText Get(const Text& url) = 0;
};
