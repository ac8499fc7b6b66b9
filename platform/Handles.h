#pragma once
// The move-only owner that every handle kind is held by: one traits type per
// kind, given where the kind's system headers may be included
// (platform/win32/Win32Handles.h, platform/odbc/OdbcHandles.h). Copying is
// deleted, so no handle is closed twice; moving hands the handle over and
// leaves the source empty.
#include <utility>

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
