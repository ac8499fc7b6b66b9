#include "platform/win32/Win32Shell.h"

#include <windows.h>  // before shellapi.h
#include <shellapi.h>

#include <string>

void Win32Shell::Open(std::uintptr_t ownerWindow, const Text& file, const Text& parameters) {
  const std::wstring wideFile = ToWide(file);
  const std::wstring wideParameters = ToWide(parameters);
  ShellExecuteW(reinterpret_cast<HWND>(ownerWindow), L"open", wideFile.c_str(),
                wideParameters.empty() ? nullptr : wideParameters.c_str(), nullptr, SW_SHOW);
}

Text Win32Shell::SystemDirectory() {
  char buffer[255];
  const UINT length = GetSystemDirectoryA(buffer, sizeof(buffer));
  // 0 is a failure; a count beyond the buffer is the size it would have needed.
  if (length == 0 || length >= sizeof(buffer)) return {};
  return Text(buffer, length);
}
