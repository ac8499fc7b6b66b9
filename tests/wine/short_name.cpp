// The 8.3 short name of a path, as the file system gives it:
// short_name.exe PATH. Writes it in UTF-8 to standard output; exits 1 when
// there is none to give.
#include <windows.h>

#include <cstdio>
#include <string>

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return 1;
  const DWORD needed = GetShortPathNameW(argv[1], nullptr, 0);
  if (needed == 0) return 1;
  std::wstring name(needed, L'\0');
  const DWORD written = GetShortPathNameW(argv[1], name.data(), needed);
  if (written == 0 || written >= needed) return 1;
  name.resize(written);
  std::string utf8(static_cast<std::size_t>(written) * 4, '\0');
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, name.c_str(), static_cast<int>(written), utf8.data(),
                                        static_cast<int>(utf8.size()), nullptr, nullptr);
  if (bytes <= 0) return 1;
  std::fwrite(utf8.data(), 1, static_cast<std::size_t>(bytes), stdout);
  return 0;
}
