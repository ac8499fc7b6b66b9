#pragma once
// What screen readers are told about the login window's controls.
//
// The system's accessible objects know a control only by its class: a
// window of the program's own class has no role, and the pictures and labels
// the form paints are no windows at all. Each described control answers
// WM_GETOBJECT for its client area with the system's standard object for it,
// whose name, role and state (checked, hidden, focusable) follow the
// description instead; the form's object has the painted parts as children
// of its own, each known by its control id.
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

struct ReaderView {
  std::wstring name{};      // what a reader says for the control; empty: no name
  long role = 0;            // an MSAA role, ROLE_SYSTEM_...
  bool decorative = false;  // a picture that says nothing: hidden from readers
  bool focusable = true;    // false: the control never takes the focus
};

// A part the form paints, without a window: a child of the form's object.
struct PaintedChild {
  long id = 0;               // its child id: the control id
  RECT place{};              // in the form's client coordinates
  bool fillsClient = false;  // its place is the whole client area, whatever its size
  ReaderView view;
};

// The login window's controls with windows, each told by the name a user
// sees on it or beside it (the edit boxes by their labels) and its true kind.
struct LoginControls {
  HWND btn_giris, edit_kuladi, edit_sifre, chb_hatirla, rb_chrome, rb_mozilla;
  std::wstring kuladiName, sifreName;
};

// Readers reach the described controls through COM: the window's thread
// enters a single-threaded apartment, and oleacc is loaded, at the first
// question of a reader, so that a start without one pays for neither.
class ScreenReaders {
 public:
  ScreenReaders() = default;
  // The descriptions leave the windows that are still there.
  ~ScreenReaders();
  ScreenReaders(const ScreenReaders&) = delete;
  ScreenReaders& operator=(const ScreenReaders&) = delete;

  void Describe(std::vector<PaintedChild> painted, const LoginControls& controls);

  // The form's answer to WM_GETOBJECT: its client object, with the painted
  // parts as children; 0 for any other question.
  LRESULT AnswerForForm(HWND form, WPARAM wParam, LPARAM lParam) const;

 private:
  struct Described {
    HWND window;
    ReaderView view;
  };
  void Show(HWND control, ReaderView view);

  std::vector<std::unique_ptr<Described>> described_;
  std::vector<PaintedChild> painted_;
};
