#include "platform/win32/Win32Process.h"

#include <windows.h>

#include <cwchar>
#include <string>

void Win32Application::Terminate() {
  terminated_ = true;
  PostQuitMessage(0);
}

Text Win32Application::ProgramFilePath() const {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n < path.size()) {
      path.resize(n);
      // Wine names a program on a share by its NT path without "\??\"
      // (UNC\server\share\...); Windows writes \\server\share\....
      if (path.size() > 4 && _wcsnicmp(path.c_str(), L"UNC\\", 4) == 0) path.replace(0, 3, L"\\");
      return FromWide(path);
    }
    path.resize(path.size() * 2);
  }
}

std::uint32_t Win32Clock::SeedValue() {
  LARGE_INTEGER counter;
  if (QueryPerformanceCounter(&counter)) return static_cast<std::uint32_t>(counter.LowPart);
  return GetTickCount();
}

bool Win32SingleInstance::AnotherCopyRuns() {
  // The handle is kept open on purpose: the mutex lives as long as the process.
  CreateMutexA(nullptr, FALSE, name_.c_str());
  return GetLastError() == ERROR_ALREADY_EXISTS;
}
