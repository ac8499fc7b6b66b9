// Reads a file whole and unprotects it for the current user:
// unprotect.exe FILE. Writes the plain bytes to standard output; exits 1 when
// the data protection refuses the content, 2 when the file cannot be read.
#include <windows.h>
#include <wincrypt.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <string>

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return 2;
  HANDLE file = CreateFileW(argv[1], GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 2;
  std::string content;
  char chunk[4096];
  DWORD got = 0;
  while (ReadFile(file, chunk, sizeof chunk, &got, nullptr) && got > 0) content.append(chunk, got);
  CloseHandle(file);

  DATA_BLOB in{static_cast<DWORD>(content.size()), reinterpret_cast<BYTE*>(content.data())};
  DATA_BLOB out{};
  if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)) return 1;
  _setmode(_fileno(stdout), _O_BINARY);
  std::fwrite(out.pbData, 1, out.cbData, stdout);
  std::fflush(stdout);
  SecureZeroMemory(out.pbData, out.cbData);
  LocalFree(out.pbData);
  return 0;
}
