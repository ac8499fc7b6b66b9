#include "window/WindowKit.h"

#include <commctrl.h>

#include <algorithm>
#include <utility>

#include "platform/win32/Win32Errors.h"

RECT Scaled(const Place& p, int dpi) {
  const auto scale = [dpi](int v) { return MulDiv(v, dpi, 96); };
  return RECT{scale(p.left), scale(p.top), scale(p.left) + scale(p.width), scale(p.top) + scale(p.height)};
}

WindowKit::WindowKit(HINSTANCE instance, Text window) : instance_(instance), window_(std::move(window)) {}

WindowKit::~WindowKit() { Detach(hwnd_); }

void WindowKit::Detach(HWND window) {
  if (window) SetWindowLongPtrW(window, GWLP_USERDATA, 0);
}

void WindowKit::PrepareDisplay(DWORD controlClasses) {
  INITCOMMONCONTROLSEX icc{sizeof icc, controlClasses};
  InitCommonControlsEx(&icc);
  {
    ScopedGetDc screen(nullptr);
    dpi_ = GetDeviceCaps(screen.Get(), LOGPIXELSY);
  }
  if (dpi_ <= 0) dpi_ = 96;
}

Font WindowKit::MakeFont(int pixelsAt96, const wchar_t* face, int weight) const {
  LOGFONTW lf{};
  lf.lfHeight = -Scale(pixelsAt96);
  lf.lfWeight = weight;
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfQuality = CLEARTYPE_QUALITY;
  wcsncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  return Font(CreateFontIndirectW(&lf));
}

WNDCLASSEXW WindowKit::ClassWith(const wchar_t* name, WNDPROC procedure) const {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = procedure;
  windowClass.hInstance = instance_;
  windowClass.lpszClassName = name;
  return windowClass;
}

void WindowKit::Register(const WNDCLASSEXW& windowClass) const {
  if (!RegisterClassExW(&windowClass)) throw LastWin32Error("RegisterClassExW", window_);
}

RECT WindowKit::CentredOnScreen(SIZE clientAt96, DWORD style) const {
  RECT outer{0, 0, Scale(clientAt96.cx), Scale(clientAt96.cy)};
  AdjustWindowRectEx(&outer, style, FALSE, 0);
  const int width = outer.right - outer.left, height = outer.bottom - outer.top;
  const int x = std::max(0, (GetSystemMetrics(SM_CXSCREEN) - width) / 2);
  const int y = std::max(0, (GetSystemMetrics(SM_CYSCREEN) - height) / 2);
  return RECT{x, y, x + width, y + height};
}

HWND WindowKit::Make(void* object, const wchar_t* windowClass, const wchar_t* text, DWORD style, const RECT& place,
                     HWND parent, int id) const {
  HWND made = CreateWindowExW(0, windowClass, text, style, place.left, place.top, place.right - place.left,
                              place.bottom - place.top, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                              instance_, object);
  if (!made) throw LastWin32Error("CreateWindowExW", window_);
  return made;
}

HWND WindowKit::MakeChild(void* object, const wchar_t* windowClass, const wchar_t* text, DWORD style, const RECT& place,
                          int id, HFONT font) const {
  HWND control = Make(object, windowClass, text, WS_CHILD | WS_VISIBLE | style, place, hwnd_, id);
  SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  return control;
}
