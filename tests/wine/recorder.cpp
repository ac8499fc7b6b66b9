// Stands in for a program the launcher starts (the updater, a browser): writes
// the command line it was given, raw and as Windows splits it, as UTF-8 JSON
// to <its own exe path>.json, then exits 0. A GUI program, so no console opens.
#include <windows.h>
#include <shellapi.h>

#include <string>

#include "ToolJson.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  const wchar_t* commandLine = GetCommandLineW();
  std::string json = "{\"command_line\": " + Json(commandLine) + ", \"argv\": [";
  int count = 0;
  if (wchar_t** argv = CommandLineToArgvW(commandLine, &count)) {
    for (int i = 0; i < count; ++i) {
      if (i) json += ", ";
      json += Json(argv[i]);
    }
    LocalFree(argv);
  }
  json += "]}\n";

  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return 1;
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  // Wine 8 gives a program started from a share its path as UNC\server\...
  if (path.rfind(L"UNC\\", 0) == 0) path.replace(0, 3, L"\\");
  path += L".json";
  // Written beside, then renamed, so a reader never sees half a file.
  const std::wstring partial = path + L".part";
  HANDLE file = CreateFileW(partial.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 1;
  DWORD written = 0;
  const BOOL ok = WriteFile(file, json.data(), static_cast<DWORD>(json.size()), &written, nullptr);
  CloseHandle(file);
  if (!ok || written != json.size()) return 1;
  if (!MoveFileExW(partial.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) return 1;
  return 0;
}
