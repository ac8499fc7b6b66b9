#include "platform/win32/Win32Shell.h"

#include <windows.h>  // before shellapi.h
#include <shellapi.h>

#include <cwchar>
#include <string>

#include "platform/win32/Win32Handles.h"

bool Win32Shell::Open(std::uintptr_t ownerWindow, const Text& file, const Text& parameters) {
  const std::wstring wideFile = ToWide(file);
  const std::wstring wideParameters = ToWide(parameters);
  // Above 32 is success, as the shell has always answered.
  const HINSTANCE result = ShellExecuteW(reinterpret_cast<HWND>(ownerWindow), L"open", wideFile.c_str(),
                                         wideParameters.empty() ? nullptr : wideParameters.c_str(), nullptr, SW_SHOW);
  return reinterpret_cast<INT_PTR>(result) > 32;
}

Text Win32Shell::SystemDirectory() {
  char buffer[255];
  const UINT length = GetSystemDirectoryA(buffer, sizeof(buffer));
  // 0 is a failure; a count beyond the buffer is the size it would have needed.
  if (length == 0 || length >= sizeof(buffer)) return {};
  return Text(buffer, length);
}

namespace {

// Texts that Windows-1254 cannot carry whole would name another file: none.
Text Exactly(const std::wstring& wide) {
  Text text = FromWide(wide);
  return ToWide(text) == wide ? text : Text();
}

// The key's default value, REG_EXPAND_SZ expanded; empty when missing.
std::wstring DefaultValue(HKEY hive, REGSAM view, const std::wstring& subKey) {
  RegistryKey key;
  if (RegOpenKeyExW(hive, subKey.c_str(), 0, KEY_QUERY_VALUE | view, key.Out()) != ERROR_SUCCESS) return {};
  DWORD type = 0, bytes = 0;
  if (RegQueryValueExW(key.Get(), nullptr, nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS) return {};
  if (type != REG_SZ && type != REG_EXPAND_SZ) return {};
  std::wstring value(bytes / sizeof(wchar_t) + 1, L'\0');
  bytes = static_cast<DWORD>(value.size() * sizeof(wchar_t));
  if (RegQueryValueExW(key.Get(), nullptr, nullptr, &type, reinterpret_cast<BYTE*>(value.data()), &bytes) !=
      ERROR_SUCCESS)
    return {};
  value.resize(wcsnlen(value.c_str(), bytes / sizeof(wchar_t)));
  if (type != REG_EXPAND_SZ) return value;
  const DWORD needed = ExpandEnvironmentStringsW(value.c_str(), nullptr, 0);
  if (needed == 0) return {};
  std::wstring expanded(needed, L'\0');
  const DWORD written = ExpandEnvironmentStringsW(value.c_str(), expanded.data(), needed);
  if (written == 0 || written > needed) return {};
  expanded.resize(written - 1);
  return expanded;
}

}  // namespace

Text Win32Shell::RegisteredAppPath(Hive hive, const Text& exeName) {
  const std::wstring subKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\" + ToWide(exeName);
  if (hive == Hive::User) return Exactly(DefaultValue(HKEY_CURRENT_USER, 0, subKey));
  // A 32-bit program sees the machine's 32-bit view by default; a 64-bit
  // installer registers in the native one. Only administrators write either.
  std::wstring value = DefaultValue(HKEY_LOCAL_MACHINE, KEY_WOW64_64KEY, subKey);
  if (value.empty()) value = DefaultValue(HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY, subKey);
  return Exactly(value);
}

Text Win32Shell::SearchPathVariable() {
  const DWORD needed = GetEnvironmentVariableW(L"PATH", nullptr, 0);
  if (needed == 0) return {};
  std::wstring value(needed, L'\0');
  const DWORD written = GetEnvironmentVariableW(L"PATH", value.data(), needed);
  if (written == 0 || written >= needed) return {};
  value.resize(written);
  return Exactly(value);
}
