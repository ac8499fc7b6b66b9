// Sets a control's text from outside its process, as a paste would, for
// texts too long to type: set_text <control's handle, hex> <letter> <count>.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

int wmain(int argc, wchar_t** argv) {
  if (argc != 4) {
    std::fwprintf(stderr, L"usage: set_text HWND LETTER COUNT\n");
    return 2;
  }
  const HWND control = reinterpret_cast<HWND>(static_cast<UINT_PTR>(std::wcstoull(argv[1], nullptr, 16)));
  if (!IsWindow(control)) {
    std::fwprintf(stderr, L"no such window\n");
    return 1;
  }
  const std::wstring text(static_cast<std::size_t>(std::wcstol(argv[3], nullptr, 10)), argv[2][0]);
  SendMessageW(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
  return 0;
}
