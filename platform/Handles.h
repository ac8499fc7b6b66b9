#pragma once
// Every owner of a platform handle, in one place: one move-only owner and one
// traits type per kind of handle. Copying is deleted, so no handle is closed
// twice; moving hands the handle over and leaves the source empty.
#include <utility>

#include "base/Wipe.h"

#ifdef _WIN32
#include <windows.h>
#include <objbase.h>
#include <wincrypt.h>
#include <winhttp.h>
#endif
#include <sql.h>
#include <sqlext.h>

template <class Traits>
class UniqueHandle {
 public:
  using Handle = typename Traits::Handle;

  UniqueHandle() = default;
  explicit UniqueHandle(Handle handle) : handle_(handle) {}
  ~UniqueHandle() { Reset(); }
  UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.Release()) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;

  Handle Get() const { return handle_; }
  explicit operator bool() const { return Traits::Valid(handle_); }
  Handle Release() { return std::exchange(handle_, Traits::Empty()); }
  void Reset(Handle handle = Traits::Empty()) {
    if (Traits::Valid(handle_)) Traits::Close(handle_);
    handle_ = handle;
  }
  // For calls that hand a new handle back through a pointer.
  Handle* Out() {
    Reset();
    return &handle_;
  }

 private:
  Handle handle_ = Traits::Empty();
};

// Traits of a handle whose empty value is a null pointer.
template <class H, auto CloseFunction>
struct NullEmptyTraits {
  using Handle = H;
  static Handle Empty() { return Handle{}; }
  static bool Valid(Handle h) { return h != Handle{}; }
  static void Close(Handle h) { CloseFunction(h); }
};

// ODBC: environment, connection (disconnected before it is freed) and statement.
template <SQLSMALLINT Type>
struct OdbcTraits {
  using Handle = SQLHANDLE;
  static Handle Empty() { return SQL_NULL_HANDLE; }
  static bool Valid(Handle h) { return h != SQL_NULL_HANDLE; }
  static void Close(Handle h) {
    // Disconnecting a connection that never opened only reports 08003.
    if constexpr (Type == SQL_HANDLE_DBC) SQLDisconnect(h);
    SQLFreeHandle(Type, h);
  }
};
using OdbcEnvironment = UniqueHandle<OdbcTraits<SQL_HANDLE_ENV>>;
using OdbcDbc = UniqueHandle<OdbcTraits<SQL_HANDLE_DBC>>;
using OdbcStatement = UniqueHandle<OdbcTraits<SQL_HANDLE_STMT>>;

#ifdef _WIN32

// A kernel handle of a file: CreateFileW reports failure as INVALID_HANDLE_VALUE.
struct FileTraits {
  using Handle = HANDLE;
  static Handle Empty() { return INVALID_HANDLE_VALUE; }
  static bool Valid(Handle h) { return h != INVALID_HANDLE_VALUE && h != nullptr; }
  static void Close(Handle h) { CloseHandle(h); }
};
using FileHandle = UniqueHandle<FileTraits>;

// WinHTTP's session, connection and request handles.
inline void CloseInternetHandle(HINTERNET h) { WinHttpCloseHandle(h); }
using InternetHandle = UniqueHandle<NullEmptyTraits<HINTERNET, CloseInternetHandle>>;

// GDI objects and memory DCs.
inline void DeleteGdiObject(HGDIOBJ h) { DeleteObject(h); }
inline void DeleteMemoryDc(HDC h) { DeleteDC(h); }
using Font = UniqueHandle<NullEmptyTraits<HFONT, DeleteGdiObject>>;
using Bitmap = UniqueHandle<NullEmptyTraits<HBITMAP, DeleteGdiObject>>;
using Brush = UniqueHandle<NullEmptyTraits<HBRUSH, DeleteGdiObject>>;
using Pen = UniqueHandle<NullEmptyTraits<HPEN, DeleteGdiObject>>;
using MemoryDcHandle = UniqueHandle<NullEmptyTraits<HDC, DeleteMemoryDc>>;

// A window's DC from GetDC, released to its window (the screen's for null).
class ScopedGetDc {
 public:
  explicit ScopedGetDc(HWND window) : window_(window), dc_(GetDC(window)) {}
  ~ScopedGetDc() {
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
    if (old_ && old_ != HGDI_ERROR) SelectObject(dc_, old_);
  }
  ScopedSelectObject(const ScopedSelectObject&) = delete;
  ScopedSelectObject& operator=(const ScopedSelectObject&) = delete;

 private:
  HDC dc_;
  HGDIOBJ old_;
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
    if (blob_.pbData) {
      WipeBytes(blob_.pbData, blob_.cbData);
      LocalFree(blob_.pbData);
    }
    blob_ = DATA_BLOB{};
  }

 private:
  DATA_BLOB blob_{};
};

#endif
