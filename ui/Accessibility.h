#pragma once
// What screen readers are told about the login window's controls.
//
// The system's accessible objects know a control only by its class: a label
// of the window's own class names no edit box and has no role, a picture of
// the window's own is a "client" like any other window. Each described
// control answers WM_GETOBJECT for its client area with the system's standard
// object for it, whose name, role and state (checked, hidden, focusable)
// follow the description instead.
#include <windows.h>

#include <string>

#include "platform/win32/Win32Handles.h"

struct ReaderView {
  std::wstring name{};      // what a reader says for the control; empty: no name
  long role = 0;            // an MSAA role, ROLE_SYSTEM_...
  bool decorative = false;  // a picture that says nothing: hidden from readers
  bool focusable = true;    // false: the control never takes the focus
};

// Describes `control` to readers for its whole life; the description goes
// with the window.
void ShowToReaders(HWND control, ReaderView view);

// The login window's controls, each told to readers by the name a user sees
// on it or beside it and by its true kind.
struct LoginControls {
  HWND Image1, btn_giris, Image2, Image3, HotSpotImage2, sLabel1, sLabel2, edit_kuladi, edit_sifre, chb_hatirla,
      rb_chrome, rb_mozilla;
};

// Readers reach the described controls through COM: the window's thread
// enters a single-threaded apartment, and oleacc is loaded, at the first
// question of a reader, so that a start without one pays for neither.
class ScreenReaders {
 public:
  ScreenReaders() = default;
  ScreenReaders(const ScreenReaders&) = delete;
  ScreenReaders& operator=(const ScreenReaders&) = delete;

  void Describe(const LoginControls& controls);
};
