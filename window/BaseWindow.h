#pragma once
// The base of a window object T: each window kind it makes has a procedure
// that hands the kind's messages to a member of T. The object comes with the
// window's creation (stored at WM_NCCREATE); the window lets go of it at
// WM_NCDESTROY, and at the object's end (WindowKit's destructor, Detach for
// any other window of T's), so that no message reaching a window later finds
// a freed object. The main window's kind also keeps hwnd_ from WM_NCCREATE
// to WM_NCDESTROY.
#include <windows.h>

#include "window/WindowKit.h"

template <class T>
class BaseWindow : public WindowKit {
 protected:
  BaseWindow(HINSTANCE instance, Text window) : WindowKit(instance, std::move(window)) {}
  ~BaseWindow() = default;

  using Handler = LRESULT (T::*)(HWND, UINT, WPARAM, LPARAM);

  template <Handler handler, bool main>
  static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<T*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (message == WM_NCCREATE) {
      self = static_cast<T*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
      if (main) self->hwnd_ = hwnd;
    }
    // Detached (the object is gone): the system's answers.
    if (!self) return DefWindowProcW(hwnd, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
      SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
      if (main) self->hwnd_ = nullptr;
    }
    return (self->*handler)(hwnd, message, wParam, lParam);
  }

  // A window class named `name` whose windows' messages go to `handler`;
  // MainClassOf for the main window's.
  template <Handler handler>
  WNDCLASSEXW ClassOf(const wchar_t* name) const {
    return ClassWith(name, Procedure<handler, false>);
  }
  template <Handler handler>
  WNDCLASSEXW MainClassOf(const wchar_t* name) const {
    return ClassWith(name, Procedure<handler, true>);
  }

  // Windows and controls whose procedures, where they are T's, get this object.
  HWND MakeWindow(const wchar_t* windowClass, const wchar_t* text, DWORD style, const RECT& place, HWND owner) {
    return Make(Self(), windowClass, text, style, place, owner, 0);
  }
  HWND MakeControl(const wchar_t* windowClass, const wchar_t* text, DWORD style, const RECT& place, int id,
                   HFONT font) {
    return MakeChild(Self(), windowClass, text, style, place, id, font);
  }

 private:
  T* Self() { return static_cast<T*>(this); }
};
