// Every owner of a Windows handle lets go of it without changing the code
// GetLastError holds, a failed close included. Prints a FAIL line for each
// owner that changed it and "done <owners checked>".
#include <windows.h>

#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/win32/Win32Handles.h"

namespace {

constexpr DWORD kCode = 1234;  // not a code any of these closes reports

HANDLE NewFile() {
  wchar_t folder[MAX_PATH];
  GetTempPathW(MAX_PATH, folder);
  return CreateFileW((std::wstring(folder) + L"last_error_kept.tmp").c_str(), GENERIC_WRITE, 0, nullptr,
                     CREATE_ALWAYS, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
}

}  // namespace

int wmain() {
  // Each case makes an owner, sets the code, lets go of the handle.
  const std::vector<std::pair<const char*, std::function<void()>>> cases = {
      {"FileHandle destroyed",
       [] {
         FileHandle file(NewFile());
         SetLastError(kCode);
       }},
      {"FileHandle reset", [] {
         FileHandle file(NewFile());
         SetLastError(kCode);
         file.Reset();
       }},
      // CloseHandle of a handle that is none fails and sets a code of its own.
      {"FileHandle whose close fails",
       [] {
         FileHandle file(reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(0x7ff0)));
         SetLastError(kCode);
       }},
      {"KernelHandle of an event",
       [] {
         KernelHandle event(CreateEventW(nullptr, TRUE, FALSE, nullptr));
         SetLastError(kCode);
       }},
      {"Brush", [] {
         Brush brush(CreateSolidBrush(RGB(1, 2, 3)));
         SetLastError(kCode);
       }},
      {"MemoryDcHandle",
       [] {
         MemoryDcHandle dc(CreateCompatibleDC(nullptr));
         SetLastError(kCode);
       }},
      {"ScopedGetDc", [] {
         ScopedGetDc dc(nullptr);
         SetLastError(kCode);
       }},
      {"ProtectionOutput",
       [] {
         ProtectionOutput out;
         DATA_BLOB* blob = out.Out();
         blob->cbData = 16;
         blob->pbData = static_cast<BYTE*>(LocalAlloc(LMEM_ZEROINIT, 16));
         SetLastError(kCode);
       }},
  };
  int failed = 0;
  for (const auto& [name, run] : cases) {
    run();
    const DWORD code = GetLastError();
    if (code != kCode) {
      std::printf("FAIL %s: the code is %lu\n", name, static_cast<unsigned long>(code));
      ++failed;
    }
  }
  std::printf("done %d\n", static_cast<int>(cases.size()) - failed);
  return failed ? 1 : 0;
}
