#pragma once
// The data protection of crypt32: the per-user protection of the
// remember-me record and the in-process sealing of kept secrets.
#include "platform/DataProtection.h"
#include "platform/MemoryProtection.h"

// CryptProtectData / CryptUnprotectData for the current user, never with a
// prompt. Plain output buffers are wiped before they are freed.
class Win32DataProtection : public IDataProtection {
 public:
  Text Protect(const Text& plain) override;
  std::optional<Text> Unprotect(const Text& content) override;
};

// CryptProtectMemory for this process only.
class Win32MemoryProtection : public IMemoryProtection {
 public:
  std::size_t BlockSize() const override;
  void Seal(unsigned char* data, std::size_t size) override;
  void Unseal(unsigned char* data, std::size_t size) override;
};
