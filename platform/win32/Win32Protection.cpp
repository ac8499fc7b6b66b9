/*
 * Encrypts through crypt32 in two ways: into a new buffer bound to the Windows user, or in place
 * for this process alone. Each method fetches its function by name at its first call and keeps the
 * pointer in a static. Failures throw, except that Unprotect answers content it cannot decrypt
 * with an empty optional.
 */
#include "platform/win32/Win32Protection.h"

#include <windows.h>
#include <wincrypt.h>

#include "platform/dlls/SystemDlls.h"
#include "platform/win32/Win32Errors.h"
#include "platform/win32/Win32Handles.h"

namespace {

// Borrows the text's bytes without copying, so the text must stay alive and unchanged during the
// call.
DATA_BLOB InputBlob(const Text& bytes) {
  DATA_BLOB blob;
  blob.cbData = static_cast<DWORD>(bytes.size());
  blob.pbData = reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data()));
  return blob;
}

// crypt32 (and the bcrypt it brings) is loaded at its first use, from the
// system folder only: a run that protects nothing needs none of it.
template <class Function>
Function CryptFunction(const char* name) {
  static const HMODULE module = LoadSystemLibrary(L"crypt32.dll");
  const Function function = SystemFunction<Function>(module, name);
  if (!function) throw LastWin32Error(name);
  return function;
}

}  // namespace

Text Win32DataProtection::Protect(const Text& plain) {
  DATA_BLOB in = InputBlob(plain);
  ProtectionOutput out;
  static const auto call = CryptFunction<decltype(&CryptProtectData)>("CryptProtectData");
  if (!call(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, out.Out())) {
    throw LastWin32Error("CryptProtectData");
  }
  // The bytes are copied into the result before out's destructor wipes and frees the buffer.
  return Text(reinterpret_cast<const char*>(out.Data()), out.Size());
}

std::optional<Text> Win32DataProtection::Unprotect(const Text& content) {
  DATA_BLOB in = InputBlob(content);
  ProtectionOutput out;
  static const auto call = CryptFunction<decltype(&CryptUnprotectData)>("CryptUnprotectData");
  if (!call(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, out.Out())) {
    return std::nullopt;
  }
  return Text(reinterpret_cast<const char*>(out.Data()), out.Size());
}

// The size given to Seal and Unseal must be a multiple of this: with blocks of 16 bytes, a 20-byte
// secret needs a buffer of 32.
std::size_t Win32MemoryProtection::BlockSize() const { return CRYPTPROTECTMEMORY_BLOCK_SIZE; }

// Overwrites the caller's buffer with its encrypted form; Unseal must get the same size back.
void Win32MemoryProtection::Seal(unsigned char* data, std::size_t size) {
  static const auto call = CryptFunction<decltype(&CryptProtectMemory)>("CryptProtectMemory");
  if (!call(data, static_cast<DWORD>(size), CRYPTPROTECTMEMORY_SAME_PROCESS)) {
    throw LastWin32Error("CryptProtectMemory");
  }
}

void Win32MemoryProtection::Unseal(unsigned char* data, std::size_t size) {
  static const auto call = CryptFunction<decltype(&CryptUnprotectMemory)>("CryptUnprotectMemory");
  if (!call(data, static_cast<DWORD>(size), CRYPTPROTECTMEMORY_SAME_PROCESS)) {
    throw LastWin32Error("CryptUnprotectMemory");
  }
}
