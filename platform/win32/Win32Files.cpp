/*
 * Puts folder checks, whole-file reads and writes, and encryption for the current Windows user on
 * top of Win32. The checks, folder creation and deletion answer with a bool, while reading and
 * writing throw a PlatformError naming the path, the call and its code. Two small owners release
 * the file handle and the decrypted or encrypted buffer on every way out, throws included. Protect
 * and Unprotect find their crypt32 functions by name at the first call and keep the pointers.
 */
#include <windows.h>
#include <wincrypt.h>

#include <string>

#include "platform/Errors.h"
#include "platform/win32/Win32Basics.h"
#include "platform/win32/Win32Files.h"

namespace {

// A file handle, closed once.
class FileHandle {
 public:
  explicit FileHandle(HANDLE handle) : handle_(handle) {}
  ~FileHandle() {
    if (Valid()) CloseHandle(handle_);
  }
  // The source is left empty, so that its destructor does not close the handle a second time.
  FileHandle(FileHandle&& other) noexcept : handle_(other.handle_) { other.handle_ = INVALID_HANDLE_VALUE; }
  FileHandle& operator=(FileHandle&& other) noexcept {
    if (this != &other) {
      if (Valid()) CloseHandle(handle_);
      handle_ = other.handle_;
      other.handle_ = INVALID_HANDLE_VALUE;
    }
    return *this;
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  // Both empty values are refused: CreateFileW reports failure as INVALID_HANDLE_VALUE, which is
  // not null.
  bool Valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
  HANDLE Get() const { return handle_; }

 private:
  HANDLE handle_;
};

// The output buffer of a data-protection call: wiped, then LocalFree'd.
class ProtectionOutput {
 public:
  ProtectionOutput() = default;
  ~ProtectionOutput() { Release(); }
  ProtectionOutput(ProtectionOutput&& other) noexcept : blob_(other.blob_) { other.blob_ = {}; }
  ProtectionOutput& operator=(ProtectionOutput&& other) noexcept {
    if (this != &other) {
      Release();
      blob_ = other.blob_;
      other.blob_ = {};
    }
    return *this;
  }
  ProtectionOutput(const ProtectionOutput&) = delete;
  ProtectionOutput& operator=(const ProtectionOutput&) = delete;
  DATA_BLOB* Out() { return &blob_; }
  Text Bytes() const { return Text(reinterpret_cast<const char*>(blob_.pbData), blob_.cbData); }

 private:
  void Release() {
    if (blob_.pbData) {
      SecureZeroMemory(blob_.pbData, blob_.cbData);
      LocalFree(blob_.pbData);
    }
    blob_ = {};
  }
  DATA_BLOB blob_{};
};

DWORD Attributes(const Text& path) { return GetFileAttributesW(ToWide(path).c_str()); }

PlatformError FileError(const char* what, const Text& path, const char* api, DWORD code) {
  return PlatformError(Text(what) + " \"" + path + "\". " + SystemErrorText(code), api, code);
}

// The blob borrows the text's memory, so the text must outlive the call. The const is cast away
// only because DATA_BLOB has no const pointer; the calls read their input.
DATA_BLOB InputBlob(const Text& bytes) {
  DATA_BLOB blob;
  blob.cbData = static_cast<DWORD>(bytes.size());
  blob.pbData = reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data()));
  return blob;
}

}  // namespace

bool Win32FileSystem::DirectoryExists(const Text& path) {
  const DWORD a = Attributes(path);
  // The first test matters: INVALID_FILE_ATTRIBUTES has all bits set, the directory bit too, so
  // without it a missing path would count as a folder.
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool Win32FileSystem::FileExists(const Text& path) {
  const DWORD a = Attributes(path);
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool Win32FileSystem::MakeDirectory(const Text& path) {
  // False also when the folder exists already.
  return CreateDirectoryW(ToWide(path).c_str(), nullptr) != FALSE;
}

bool Win32FileSystem::RemoveFile(const Text& path) { return DeleteFileW(ToWide(path).c_str()) != FALSE; }

Text Win32FileSystem::ReadFile(const Text& path) {
  FileHandle file(CreateFileW(ToWide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.Valid()) throw FileError("Cannot open file", path, "CreateFileW", GetLastError());
  Text content;
  char chunk[4096];
  for (;;) {
    DWORD got = 0;
    if (!::ReadFile(file.Get(), chunk, sizeof chunk, &got, nullptr)) {
      // The code is saved before the wipe and the building of the message, which could replace it.
      const DWORD code = GetLastError();
      SecureZeroMemory(chunk, sizeof chunk);
      throw FileError("Cannot read file", path, "ReadFile", code);
    }
    // A successful read of 0 bytes is the end of the file: 5000 bytes arrive as 4096, 904 and then
    // 0.
    if (got == 0) break;
    content.append(chunk, got);
  }
  SecureZeroMemory(chunk, sizeof chunk);
  return content;
}

void Win32FileSystem::WriteFile(const Text& path, const Text& content) {
  // CREATE_ALWAYS empties an existing file at once, so its old content is gone even if a later
  // write fails.
  FileHandle file(CreateFileW(ToWide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.Valid()) throw FileError("Cannot create file", path, "CreateFileW", GetLastError());
  std::size_t done = 0;
  while (done < content.size()) {
    DWORD wrote = 0;
    const DWORD want = static_cast<DWORD>(content.size() - done);
    // A write may take fewer bytes than asked, so the loop goes on from done. Success with 0 bytes
    // counts as failure, or the loop might never end.
    if (!::WriteFile(file.Get(), content.data() + done, want, &wrote, nullptr) || wrote == 0) {
      throw FileError("Cannot write file", path, "WriteFile", GetLastError());
    }
    done += wrote;
  }
}

namespace {

// crypt32 (and the bcrypt it brings) is loaded at its first use, from the
// system folder only: just the remember-me file needs it, and most starts
// have none.
template <class Function>
Function CryptFunction(const char* name) {
  static HMODULE module = [] {
    wchar_t folder[MAX_PATH];
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    // The name added below takes 12 characters and the closing null one more, hence 13: the
    // longest folder let through, 246 characters, gives 258 and the null, within MAX_PATH's 260.
    if (length == 0 || length >= MAX_PATH - 13) return HMODULE{};
    return LoadLibraryW((std::wstring(folder, length) + L"\\crypt32.dll").c_str());
  }();
  const FARPROC function = module ? GetProcAddress(module, name) : nullptr;
  if (!function) {
    const DWORD code = GetLastError();
    throw PlatformError(SystemErrorText(code), name, code);
  }
  return reinterpret_cast<Function>(reinterpret_cast<void*>(function));
}

}  // namespace

Text Win32DataProtection::Protect(const Text& plain) {
  DATA_BLOB in = InputBlob(plain);
  ProtectionOutput out;
  // If the lookup throws, the static stays unset and the next call looks again.
  static const auto protect = CryptFunction<decltype(&CryptProtectData)>("CryptProtectData");
  if (!protect(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, out.Out())) {
    const DWORD code = GetLastError();
    throw PlatformError(SystemErrorText(code), "CryptProtectData", code);
  }
  return out.Bytes();
}

std::optional<Text> Win32DataProtection::Unprotect(const Text& content) {
  DATA_BLOB in = InputBlob(content);
  ProtectionOutput out;
  static const auto unprotect = CryptFunction<decltype(&CryptUnprotectData)>("CryptUnprotectData");
  if (!unprotect(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, out.Out())) {
    // Content that cannot be decrypted is an expected answer, not an error; only a missing crypt32
    // function throws here.
    return std::nullopt;
  }
  return out.Bytes();
}
