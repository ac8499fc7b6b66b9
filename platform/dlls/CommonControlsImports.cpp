// The common controls' entry points, from the system folder only (see SystemDlls.cpp).
#include <windows.h>
#include <commctrl.h>

#include "platform/dlls/SystemDlls.h"

namespace {
HMODULE CommonControls() {
  static const HMODULE module = LoadSystemLibrary(L"comctl32.dll");
  return module;
}
}  // namespace

extern "C" LRESULT WINAPI DefSubclassProc(HWND a, UINT b, WPARAM c, LPARAM d) {
  static const auto real =
      reinterpret_cast<decltype(&DefSubclassProc)>(reinterpret_cast<void*>(ResolveSystemFunction(CommonControls(), "DefSubclassProc")));
  return real ? real(a, b, c, d) : DefWindowProcW(a, b, c, d);
}
TOVIRA_FORWARD(CommonControls, WINBOOL, GetWindowSubclass, (HWND a, SUBCLASSPROC b, UINT_PTR c, DWORD_PTR* d),
               (a, b, c, d), FALSE)
// Declared for import by the headers; defined here all the same.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wattributes"
TOVIRA_FORWARD(CommonControls, WINBOOL, InitCommonControlsEx, (const INITCOMMONCONTROLSEX* a), (a), FALSE)
#pragma GCC diagnostic pop
TOVIRA_FORWARD(CommonControls, WINBOOL, RemoveWindowSubclass, (HWND a, SUBCLASSPROC b, UINT_PTR c), (a, b, c),
               FALSE)
TOVIRA_FORWARD(CommonControls, WINBOOL, SetWindowSubclass, (HWND a, SUBCLASSPROC b, UINT_PTR c, DWORD_PTR d),
               (a, b, c, d), FALSE)

// The headers declare InitCommonControlsEx for import, so its callers call
// through the import pointer: given here, pointing at the forwarder.
extern "C" {
decltype(&InitCommonControlsEx) InitCommonControlsExPointer __asm__("__imp__InitCommonControlsEx@4") =
    &InitCommonControlsEx;
}
