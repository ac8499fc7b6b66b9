// A plain LoadLibraryW of a bare DLL name, as a program that does not
// restrict the search makes it: load_library NAME prints the path of the
// module loaded, or "failed <error>".
#include <windows.h>

#include <cstdio>

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) return 2;
  HMODULE module = LoadLibraryW(argv[1]);
  if (!module) {
    std::printf("failed %lu\n", GetLastError());
    return 1;
  }
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(module, path, MAX_PATH);
  std::printf("%ls\n", length ? path : L"?");
  return 0;
}
