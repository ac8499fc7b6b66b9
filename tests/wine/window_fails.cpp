// Runs the launcher's own wiring in a process where its window cannot be
// made, and exits with the code the wiring returns:
//   window_fails.exe class    the form's window class is taken already: RegisterClassExW fails
//   window_fails.exe create   a hook refuses every new window: CreateWindowExW fails
#include <windows.h>

#include <string>

#include "app/Wiring.h"
#include "platform/win32/Win32Messages.h"
#include "context/Product.h"

namespace {

LRESULT CALLBACK Refuse(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_CREATEWND) {
    const auto* create = reinterpret_cast<CBT_CREATEWNDW*>(lParam);
    // Boxes stay possible: the refusal is for the launcher's own windows.
    const auto* cls = create->lpcs->lpszClass;
    if (!IS_INTRESOURCE(cls) && std::wstring(cls).rfind(L"T", 0) == 0) return 1;
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return 2;
  const std::wstring how = argv[1];
  HINSTANCE instance = GetModuleHandleW(nullptr);
  if (how == L"class") {
    WNDCLASSEXW taken{};
    taken.cbSize = sizeof taken;
    taken.lpfnWndProc = DefWindowProcW;
    taken.hInstance = instance;
    taken.lpszClassName = L"TForm_anamen";
    if (!RegisterClassExW(&taken)) return 3;
  } else if (how == L"create") {
    if (!SetWindowsHookExW(WH_CBT, Refuse, nullptr, GetCurrentThreadId())) return 3;
  } else {
    return 2;
  }
  Win32Messages messages(kApplicationTitle);
  return RunLauncher(instance, messages);
}
