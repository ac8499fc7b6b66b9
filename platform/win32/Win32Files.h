#pragma once
#include "platform/DataProtection.h"
#include "platform/Files.h"

class Win32FileSystem : public IFileSystem {
 public:
  bool DirectoryExists(const Text& path) override;
  bool FileExists(const Text& path) override;
  bool CreateDirectory(const Text& path) override;
  bool DeleteFile(const Text& path) override;
  Text ReadFile(const Text& path) override;
  void WriteFile(const Text& path, const Text& content) override;
};

class Win32DataProtection : public IDataProtection {
 public:
  Text Protect(const Text& plain) override;
  std::optional<Text> Unprotect(const Text& content) override;
};
