#pragma once
// The owners of Windows' own handles: files, processes, WinHTTP, GDI, COM,
// CryptoAPI, Windows Installer, LocalAlloc'd memory and the output of the
// data-protection calls.
#include <windows.h>
#include <objbase.h>
#include <wincrypt.h>
#include <winhttp.h>
#include <msi.h>

#include <utility>

#include "base/Wipe.h"
#include "platform/Handles.h"
#include "platform/dlls/SystemDlls.h"

// Letting go of a handle leaves the code GetLastError holds as it was: an
// owner often ends, or is reset, between a failed call and the read of its
// code, and a close (even a failed one) would overwrite it.
class LastErrorKept {
 public:
  LastErrorKept() : code_(GetLastError()) {}
  ~LastErrorKept() { SetLastError(code_); }
  LastErrorKept(const LastErrorKept&) = delete;
  LastErrorKept& operator=(const LastErrorKept&) = delete;

 private:
  DWORD code_;
};

// Traits of a Windows handle whose empty value is null; closing it keeps the
// last error.
template <class H, auto CloseFunction>
struct Win32Traits : NullEmptyTraits<H, CloseFunction> {
  static void Close(H h) {
    LastErrorKept keep;
    CloseFunction(h);
  }
};

// A kernel handle of a file: CreateFileW reports failure as INVALID_HANDLE_VALUE.
struct FileTraits {
  using Handle = HANDLE;
  static Handle Empty() { return INVALID_HANDLE_VALUE; }
  static bool Valid(Handle h) { return h != INVALID_HANDLE_VALUE && h != nullptr; }
  static void Close(Handle h) {
    LastErrorKept keep;
    CloseHandle(h);
  }
};
using FileHandle = UniqueHandle<FileTraits>;

// Any other kernel handle (events, threads), null when there is none.
inline void CloseKernelHandle(HANDLE h) { CloseHandle(h); }
using KernelHandle = UniqueHandle<Win32Traits<HANDLE, CloseKernelHandle>>;

// An open registry key.
inline void CloseRegistryKey(HKEY h) { RegCloseKey(h); }
using RegistryKey = UniqueHandle<Win32Traits<HKEY, CloseRegistryKey>>;

// A started process's two handles, taken over from the PROCESS_INFORMATION
// that CreateProcessW filled, each closed once.
class ProcessInformation {
 public:
  explicit ProcessInformation(const PROCESS_INFORMATION& info) : process_(info.hProcess), thread_(info.hThread) {}
  HANDLE Process() const { return process_.Get(); }
  HANDLE Thread() const { return thread_.Get(); }

 private:
  KernelHandle process_;
  KernelHandle thread_;
};

// Memory that a call allocated with LocalAlloc for its caller to free.
inline void FreeLocalMemory(HLOCAL h) { LocalFree(h); }
template <class Pointer>
using LocalMemory = UniqueHandle<Win32Traits<Pointer, FreeLocalMemory>>;

// CryptoAPI's provider and hash (advapi32, linked).
inline void ReleaseCryptoProvider(HCRYPTPROV h) { CryptReleaseContext(h, 0); }
inline void DestroyCryptoHash(HCRYPTHASH h) { CryptDestroyHash(h); }
using CryptoProvider = UniqueHandle<Win32Traits<HCRYPTPROV, ReleaseCryptoProvider>>;
using CryptoHash = UniqueHandle<Win32Traits<HCRYPTHASH, DestroyCryptoHash>>;

// crypt32's and msi.dll's handles, closed through the DLL that made them
// (loaded from the system folder; loaded already when there is a handle).
template <class Function>
Function SystemCloser(const wchar_t* dll, const char* name) {
  return SystemFunction<Function>(LoadSystemLibrary(dll), name);
}
inline void CloseCertificateStore(HCERTSTORE h) {
  static const auto close = SystemCloser<decltype(&CertCloseStore)>(L"crypt32.dll", "CertCloseStore");
  if (close) close(h, 0);
}
inline void CloseCryptoMessage(HCRYPTMSG h) {
  static const auto close = SystemCloser<decltype(&CryptMsgClose)>(L"crypt32.dll", "CryptMsgClose");
  if (close) close(h);
}
inline void FreeCertificate(PCCERT_CONTEXT h) {
  static const auto free =
      SystemCloser<decltype(&CertFreeCertificateContext)>(L"crypt32.dll", "CertFreeCertificateContext");
  if (free) free(h);
}
inline void CloseMsiHandle(MSIHANDLE h) {
  static const auto close = SystemCloser<decltype(&MsiCloseHandle)>(L"msi.dll", "MsiCloseHandle");
  if (close) close(h);
}
using CertificateStore = UniqueHandle<Win32Traits<HCERTSTORE, CloseCertificateStore>>;
using CryptoMessage = UniqueHandle<Win32Traits<HCRYPTMSG, CloseCryptoMessage>>;
using Certificate = UniqueHandle<Win32Traits<PCCERT_CONTEXT, FreeCertificate>>;
using MsiHandle = UniqueHandle<Win32Traits<MSIHANDLE, CloseMsiHandle>>;

// WinHTTP's session, connection and request handles.
inline void CloseInternetHandle(HINTERNET h) { WinHttpCloseHandle(h); }
using InternetHandle = UniqueHandle<Win32Traits<HINTERNET, CloseInternetHandle>>;

// GDI objects and memory DCs.
inline void DeleteGdiObject(HGDIOBJ h) { DeleteObject(h); }
inline void DeleteMemoryDc(HDC h) { DeleteDC(h); }
using Font = UniqueHandle<Win32Traits<HFONT, DeleteGdiObject>>;
using Bitmap = UniqueHandle<Win32Traits<HBITMAP, DeleteGdiObject>>;
using Brush = UniqueHandle<Win32Traits<HBRUSH, DeleteGdiObject>>;
using Pen = UniqueHandle<Win32Traits<HPEN, DeleteGdiObject>>;
using MemoryDcHandle = UniqueHandle<Win32Traits<HDC, DeleteMemoryDc>>;

// A window's DC from GetDC, released to its window (the screen's for null).
class ScopedGetDc {
 public:
  explicit ScopedGetDc(HWND window) : window_(window), dc_(GetDC(window)) {}
  ~ScopedGetDc() {
    LastErrorKept keep;
    if (dc_) ReleaseDC(window_, dc_);
  }
  ScopedGetDc(const ScopedGetDc&) = delete;
  ScopedGetDc& operator=(const ScopedGetDc&) = delete;
  HDC Get() const { return dc_; }

 private:
  HWND window_;
  HDC dc_;
};

// An object selected into a DC; the one it replaced goes back on the way out.
class ScopedSelectObject {
 public:
  ScopedSelectObject(HDC dc, HGDIOBJ object) : dc_(dc), old_(SelectObject(dc, object)) {}
  ~ScopedSelectObject() {
    LastErrorKept keep;
    if (old_ && old_ != HGDI_ERROR) SelectObject(dc_, old_);
  }
  ScopedSelectObject(const ScopedSelectObject&) = delete;
  ScopedSelectObject& operator=(const ScopedSelectObject&) = delete;

 private:
  HDC dc_;
  HGDIOBJ old_;
};

// A DC's state (clip, origins, selections) saved, and restored on the way out.
class ScopedSavedDc {
 public:
  explicit ScopedSavedDc(HDC dc) : dc_(dc), saved_(SaveDC(dc)) {}
  ~ScopedSavedDc() {
    LastErrorKept keep;
    if (saved_) RestoreDC(dc_, saved_);
  }
  ScopedSavedDc(const ScopedSavedDc&) = delete;
  ScopedSavedDc& operator=(const ScopedSavedDc&) = delete;

 private:
  HDC dc_;
  int saved_;
};

// A memory DC like `like`, with a bitmap selected into it while it lives.
class MemoryDc {
 public:
  MemoryDc(HDC like, HBITMAP bitmap) : dc_(CreateCompatibleDC(like)), select_(dc_.Get(), bitmap) {}
  HDC Get() const { return dc_.Get(); }

 private:
  MemoryDcHandle dc_;
  ScopedSelectObject select_;
};

// A COM interface pointer, released once.
template <class Interface>
class ComPtr {
 public:
  ComPtr() = default;
  ~ComPtr() { Reset(); }
  ComPtr(ComPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  ComPtr& operator=(ComPtr&& other) noexcept {
    if (this != &other) {
      Reset();
      p_ = std::exchange(other.p_, nullptr);
    }
    return *this;
  }
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;

  Interface* Get() const { return p_; }
  Interface* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  Interface** Out() {
    Reset();
    return &p_;
  }
  void Reset() {
    LastErrorKept keep;
    if (p_) p_->Release();
    p_ = nullptr;
  }

 private:
  Interface* p_ = nullptr;
};

// COM on this thread for the life of the object.
class ComApartment {
 public:
  ComApartment() : ok_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
  ~ComApartment() {
    if (ok_) CoUninitialize();
  }
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;

 private:
  bool ok_;
};

// The output buffer of a data-protection call: wiped, then LocalFree'd.
class ProtectionOutput {
 public:
  ProtectionOutput() = default;
  ~ProtectionOutput() { Reset(); }
  ProtectionOutput(ProtectionOutput&& other) noexcept : blob_(std::exchange(other.blob_, DATA_BLOB{})) {}
  ProtectionOutput& operator=(ProtectionOutput&& other) noexcept {
    if (this != &other) {
      Reset();
      blob_ = std::exchange(other.blob_, DATA_BLOB{});
    }
    return *this;
  }
  ProtectionOutput(const ProtectionOutput&) = delete;
  ProtectionOutput& operator=(const ProtectionOutput&) = delete;

  DATA_BLOB* Out() {
    Reset();
    return &blob_;
  }
  const BYTE* Data() const { return blob_.pbData; }
  DWORD Size() const { return blob_.cbData; }
  void Reset() {
    LastErrorKept keep;
    if (blob_.pbData) {
      WipeBytes(blob_.pbData, blob_.cbData);
      LocalFree(blob_.pbData);
    }
    blob_ = DATA_BLOB{};
  }

 private:
  DATA_BLOB blob_{};
};
