#pragma once
// The downloaded package in the updater's state folder: written once, then
// held sealed (read-only, shared for reading only) from its checks to its
// install, and its SHA-256 through CryptoAPI.
#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>

#include "platform/Update.h"
#include "platform/win32/Win32Handles.h"

// A run of bytes handed to a visitor, block by block.
using BlockVisitor = std::function<void(const char* data, DWORD size)>;

// The SHA-256 (lower-case hex) of what `blocks` hands its visitor; a failure
// of `blocks` goes on as it was thrown. Throws PlatformError.
Text Sha256Of(const std::function<void(const BlockVisitor&)>& blocks);

class Win32StagedPackage : public IStagedPackage {
 public:
  // Makes the file anew at `path`. Throws PlatformError.
  explicit Win32StagedPackage(std::wstring path);
  ~Win32StagedPackage() override;

  void Write(const char* data, std::size_t size) override;
  std::uint64_t Size() const override { return size_; }
  Text Sha256() override;
  SignatureCheck Signature() override;
  MsiIdentity ReadMsiIdentity() override;
  ProgramIdentity Identity() override;
  Text Path() const override { return FromWide(path_); }

  // The bytes as written, read back through the handle held (sealing it
  // first).
  void ForEachBlock(const BlockVisitor& visit);

 private:
  // The file's identity on its volume: a name that was swapped meanwhile
  // shows another.
  struct FileId {
    DWORD volume = 0, high = 0, low = 0;
    bool operator==(const FileId& o) const { return volume == o.volume && high == o.high && low == o.low; }
  };
  FileId IdOf() const;
  void Seal();

  std::wstring path_;
  FileHandle file_;
  std::uint64_t size_ = 0;
  bool sealed_ = false;
  FileId id_;
};
