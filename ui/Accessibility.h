#pragma once
// What screen readers are told about the login window's controls.
//
// Most of the window's controls are pictures or windows of the window's own
// classes, which the system's accessible objects know nothing about: a label
// of its own class names no edit box, and the sign-in picture is a "client".
// Each described control answers WM_GETOBJECT for its client area with the
// system's standard object for it, whose name and role (and, for check boxes
// and radio buttons, checked state) come from the description instead.
#include <windows.h>

#include <string>

struct ReaderView {
  std::wstring name;  // what a reader says for the control; empty: no name
  long role;          // an MSAA role, ROLE_SYSTEM_...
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
void ShowToReaders(const LoginControls& controls);
