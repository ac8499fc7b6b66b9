// Writes a protected blob that the launcher cannot unprotect, as a file that
// another Windows user wrote would be: protect_other.exe FILE TEXT. The text
// is protected for this user with extra entropy the launcher never passes;
// with a third argument --this-user, without it, as the launcher writes.
#include <windows.h>
#include <wincrypt.h>

#include <string>

#include "base/Texts.h"

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) return 2;
  const std::wstring wide = argv[2];
  std::string plain = Utf16ToCp1254(std::u16string(wide.begin(), wide.end()));
  char salt[] = "another user";
  DATA_BLOB in{static_cast<DWORD>(plain.size()), reinterpret_cast<BYTE*>(plain.data())};
  DATA_BLOB entropy{static_cast<DWORD>(sizeof salt - 1), reinterpret_cast<BYTE*>(salt)};
  DATA_BLOB out{};
  const bool thisUser = argc > 3 && std::wstring(argv[3]) == L"--this-user";
  if (!CryptProtectData(&in, nullptr, thisUser ? nullptr : &entropy, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)) return 1;
  HANDLE file = CreateFileW(argv[1], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD wrote = 0;
  const bool ok = file != INVALID_HANDLE_VALUE && WriteFile(file, out.pbData, out.cbData, &wrote, nullptr) &&
                  wrote == out.cbData;
  if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
  LocalFree(out.pbData);
  return ok ? 0 : 3;
}
