#pragma once
// Per-user data protection (CryptProtectData / CryptUnprotectData).
#include <optional>

#include "base/Texts.h"

class IDataProtection {
 public:
  virtual ~IDataProtection() = default;
  // Throws PlatformError when the platform refuses.
  virtual Text Protect(const Text& plain) = 0;
  // nullopt when the content is refused.
  virtual std::optional<Text> Unprotect(const Text& content) = 0;
};
