#include "platform/win32/Win32Basics.h"

#include <string>

namespace {

// The boxes are modal to the window that is active in this thread, if any.
int Box(const Text& text, const Text& caption, UINT flags) {
  return MessageBoxW(GetActiveWindow(), ToWide(text).c_str(), ToWide(caption).c_str(),
                     flags | MB_OK | MB_TASKMODAL);
}

}  // namespace

void Win32Messages::CaptionedBox(const Text& text, const Text& caption) {
  Box(text, caption, MB_ICONWARNING);
}

void Win32Messages::ShowMessage(const Text& text) { Box(text, title_, 0); }

void Win32Messages::ErrorBox(const Text& text) { Box(text, title_, MB_ICONERROR); }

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

HMODULE LoadSystemLibrary(const wchar_t* file) {
  wchar_t folder[MAX_PATH];
  const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return nullptr;
  return LoadLibraryW((std::wstring(folder, length) + L"\\" + file).c_str());
}
