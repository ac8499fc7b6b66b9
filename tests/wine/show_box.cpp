// Shows one message box, to check the inspection against known boxes:
// show_box.exe warning|error|information|none TEXT CAPTION
#include <windows.h>

#include <cwchar>

int wmain(int argc, wchar_t** argv) {
  if (argc < 4) return 2;
  UINT flags = MB_OK;
  if (!wcscmp(argv[1], L"warning")) flags |= MB_ICONWARNING;
  if (!wcscmp(argv[1], L"error")) flags |= MB_ICONERROR;
  if (!wcscmp(argv[1], L"information")) flags |= MB_ICONINFORMATION;
  MessageBoxW(nullptr, argv[2], argv[3], flags);
  return 0;
}
