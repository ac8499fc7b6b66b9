#pragma once
// Folders, whole files and the per-user data protection over Win32. Paths
// are Windows-1254 texts, handed to the wide calls after exact conversion so
// that Turkish letters work whatever the system's code page.
#include "platform/DataProtection.h"
#include "platform/Files.h"
#include "platform/MemoryProtection.h"

class Win32FileSystem : public IFileSystem {
 public:
  bool DirectoryExists(const Text& path) override;
  // A folder of that name does not count.
  bool FileExists(const Text& path) override;
  bool MakeDirectory(const Text& path) override;  // one level
  bool RemoveFile(const Text& path) override;
  void RemoveFileOrThrow(const Text& path) override;
  Text ReadFile(const Text& path) override;
  void WriteFile(const Text& path, const Text& content) override;
};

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
