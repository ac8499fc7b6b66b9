#include "platform/win32/Win32StagedPackage.h"

#include <wincrypt.h>

#include <vector>

#include "platform/win32/Win32Errors.h"
#include "platform/win32/Win32Install.h"
#include "platform/win32/Win32Msi.h"
#include "platform/win32/Win32Signature.h"

namespace {

Text Hex(const BYTE* data, DWORD size) {
  static const char digits[] = "0123456789abcdef";
  Text text;
  for (DWORD i = 0; i < size; ++i) {
    text += digits[data[i] >> 4];
    text += digits[data[i] & 15];
  }
  return text;
}

}  // namespace

Text Sha256Of(const std::function<void(const BlockVisitor&)>& blocks) {
  CryptoProvider provider;
  Check("CryptAcquireContextW", CryptAcquireContextW, provider.Out(), nullptr, nullptr, PROV_RSA_AES,
        CRYPT_VERIFYCONTEXT);
  CryptoHash hash;
  Check("CryptCreateHash", CryptCreateHash, provider.Get(), CALG_SHA_256, 0, 0, hash.Out());
  blocks([&](const char* data, DWORD size) {
    Check("CryptHashData", CryptHashData, hash.Get(), reinterpret_cast<const BYTE*>(data), size, 0);
  });
  BYTE digest[32];
  DWORD length = sizeof digest;
  Check("CryptGetHashParam", CryptGetHashParam, hash.Get(), HP_HASHVAL, digest, &length, 0);
  return Hex(digest, length);
}

Win32StagedPackage::Win32StagedPackage(std::wstring path) : path_(std::move(path)) {
  // Made anew (never an existing name: a link there is not written
  // through), with no sharing while it is written.
  file_ = FileHandle(CheckFileFor(FromWide(path_), "CreateFileW", CreateFileW, path_.c_str(), GENERIC_WRITE, 0, nullptr,
                                  CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
  id_ = IdOf();
}

Win32StagedPackage::~Win32StagedPackage() {
  file_ = FileHandle();
  DeleteFileW(path_.c_str());
}

Win32StagedPackage::FileId Win32StagedPackage::IdOf() const {
  BY_HANDLE_FILE_INFORMATION info{};
  CheckFor(FromWide(path_), "GetFileInformationByHandle", GetFileInformationByHandle, file_.Get(), &info);
  return FileId{info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
}

void Win32StagedPackage::Write(const char* data, std::size_t size) {
  if (sealed_) throw Win32Refusal("WriteFile", FromWide(path_), "The package was checked already");
  while (size) {
    DWORD wrote = 0;
    if (!::WriteFile(file_.Get(), data, static_cast<DWORD>(size), &wrote, nullptr) || wrote == 0) {
      const DWORD code = GetLastError();
      const PlatformError error = Win32Error("WriteFile", code, FromWide(path_));
      if (code == ERROR_DISK_FULL || code == ERROR_HANDLE_DISK_FULL)
        throw DiskFullError(error.Message(), error.Api(), error.Code());
      throw error;
    }
    data += wrote;
    size -= wrote;
    size_ += wrote;
  }
}

Text Win32StagedPackage::Sha256() {
  return Sha256Of([this](const BlockVisitor& visit) { ForEachBlock(visit); });
}

SignatureCheck Win32StagedPackage::Signature() {
  Seal();
  return CheckFileSignature(FromWide(path_));
}

MsiIdentity Win32StagedPackage::ReadMsiIdentity() {
  Seal();
  return ReadMsiProperties(path_);
}

// Read while it is held open without write or delete sharing: the bytes
// checked above.
ProgramIdentity Win32StagedPackage::Identity() {
  Seal();
  return ReadVersionResource(path_);
}

// Once written, the file is held open for reading only, sharing reading
// only: from here to the end of the install nobody can change, replace or
// delete it, so what is checked is what is installed.
void Win32StagedPackage::Seal() {
  if (sealed_) return;
  CheckFor(FromWide(path_), "FlushFileBuffers", FlushFileBuffers, file_.Get());
  file_ = FileHandle();
  file_ = FileHandle(CheckFileFor(FromWide(path_), "CreateFileW", CreateFileW, path_.c_str(), GENERIC_READ,
                                  FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  // The name opened again is the file written, not one put there meanwhile.
  if (!(IdOf() == id_)) {
    file_ = FileHandle();
    throw Win32Refusal("CreateFileW", FromWide(path_), "Another file was put in the downloaded file's place");
  }
  sealed_ = true;
}

void Win32StagedPackage::ForEachBlock(const BlockVisitor& visit) {
  Seal();
  LARGE_INTEGER start{};
  Check("SetFilePointerEx", SetFilePointerEx, file_.Get(), start, nullptr, FILE_BEGIN);
  std::vector<char> buffer(64 * 1024);
  for (;;) {
    DWORD read = 0;
    CheckFor(FromWide(path_), "ReadFile", ::ReadFile, file_.Get(), buffer.data(), static_cast<DWORD>(buffer.size()),
             &read, nullptr);
    if (read == 0) break;
    visit(buffer.data(), read);
  }
}
