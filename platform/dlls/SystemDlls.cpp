// Loading the DLLs that are not among Windows' known DLLs from the system
// folder only. Imported directly, such a DLL (WinHTTP, ODBC, the common
// controls) would be looked for first in the exe's own folder, before the
// program runs a line: a file of that name dropped beside an exe started
// from a download or a share would run inside the program. Their entry
// points are defined in *Imports.cpp under their own names, in place of the
// import libraries; each loads its DLL once, from here, and calls the real
// function.
#include "platform/dlls/SystemDlls.h"

void RestrictLibrarySearch() {
  // Windows 7 has the call only with KB2533623: looked up, not imported.
  using SetDirectories = BOOL(WINAPI*)(DWORD);
  if (const auto set = SystemFunction<SetDirectories>(GetModuleHandleW(L"kernel32.dll"), "SetDefaultDllDirectories"))
    set(LOAD_LIBRARY_SEARCH_SYSTEM32);
}

HMODULE LoadSystemLibrary(const wchar_t* name) {
  // For the common controls, the manifest's version 6 is found through the
  // side-by-side store, which a bare name with this flag still consults.
  if (HMODULE module = LoadLibraryExW(name, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)) return module;
  if (GetLastError() != ERROR_INVALID_PARAMETER) return nullptr;
  // The flag is unknown (Windows 7 without KB2533623): the full path, its
  // own dependencies looked for beside it.
  wchar_t folder[MAX_PATH];
  const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
  const size_t nameLength = lstrlenW(name);
  if (length == 0 || length + 1 + nameLength >= MAX_PATH) return nullptr;
  folder[length] = L'\\';
  lstrcpyW(folder + length + 1, name);
  return LoadLibraryExW(folder, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

FARPROC ResolveSystemFunction(HMODULE module, const char* name) {
  if (!module) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  FARPROC function = GetProcAddress(module, name);
  if (!function) SetLastError(ERROR_PROC_NOT_FOUND);
  return function;
}
