#pragma once
// What both windows of the program are made with: the screen's dpi and the
// places scaled to it, fonts, window classes, the window centred on the
// screen and its controls. A failure to make any of it is a PlatformError
// that names the call and the window.
#include <windows.h>

#include "base/Texts.h"
#include "platform/win32/Win32Handles.h"

// A control's place at 96 dpi, relative to the client area.
struct Place {
  int left, top, width, height;
};
// The place at `dpi`.
RECT Scaled(const Place& place, int dpi);

class WindowKit {
 public:
  WindowKit(const WindowKit&) = delete;
  WindowKit& operator=(const WindowKit&) = delete;

 protected:
  // `window` names the window in the failures ("the updater's window").
  WindowKit(HINSTANCE instance, Text window);
  // The main window lets go of the object (Detach).
  ~WindowKit();

  // The common controls' classes the window uses (ICC_...) registered, and
  // the screen's dpi read: 96 where it tells none.
  void PrepareDisplay(DWORD controlClasses);
  int Scale(int at96) const { return MulDiv(at96, dpi_, 96); }
  // `pixelsAt96` high at the screen's dpi, ClearType.
  Font MakeFont(int pixelsAt96, const wchar_t* face, int weight = FW_NORMAL) const;
  // A class of windows of this instance whose procedure is `procedure`.
  WNDCLASSEXW ClassWith(const wchar_t* name, WNDPROC procedure) const;
  void Register(const WNDCLASSEXW& windowClass) const;
  // The outer place of a window with `style` whose client area is
  // `clientAt96`, centred on the screen (not the work area), never off its
  // top left corner.
  RECT CentredOnScreen(SIZE clientAt96, DWORD style) const;
  // A window of `windowClass` at `place` (in its parent's client area, or on
  // the screen); `object` reaches its procedure at its creation.
  HWND Make(void* object, const wchar_t* windowClass, const wchar_t* text, DWORD style, const RECT& place, HWND parent,
            int id) const;
  // A visible child of the main window at `place` in `font`.
  HWND MakeChild(void* object, const wchar_t* windowClass, const wchar_t* text, DWORD style, const RECT& place, int id,
                 HFONT font) const;
  // From now on the window's messages get the system's answers: for a window
  // that may outlive its object.
  static void Detach(HWND window);

 public:
  // The main window while it lives; null before and after.
  HWND Handle() const { return hwnd_; }

 protected:

  HINSTANCE instance_;
  // The main window, from WM_NCCREATE to WM_NCDESTROY: the controls' parent.
  HWND hwnd_ = nullptr;
  int dpi_ = 96;

 private:
  Text window_;
};
