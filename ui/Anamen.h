#pragma once
// The login window Form_anamen: the launcher's only window and its main
// window. It shows and forwards: its events go to the presenter
// (AnamenPresenter), each under the general error display, and it carries
// out the focus moves the keyboard rules decide. It is given everything it
// uses.
//
// Its rooms: AnamenLayout.cpp (classes, the windows and their controls),
// AnamenScene.h (the painted pictures and labels), AnamenKeys.cpp (key
// preview and focus), Anamen.cpp (window procedures, On... handlers, the view).
// Its windows: the form, the hidden application window and the sign-in
// button's click target, each kind with a procedure of its own, and the five
// controls a user types into or ticks.
#include <windows.h>

#include <cstdint>

#include "login/AnamenPresenter.h"
#include "login/FocusRules.h"
#include "login/LoginView.h"
#include "platform/Application.h"
#include "platform/win32/Win32Handles.h"
#include "platform/Messages.h"
#include "context/Guard.h"
#include "ui/Accessibility.h"
#include "ui/AnamenScene.h"
#include "window/BaseWindow.h"

class TForm_anamen : public ILoginView, public BaseWindow<TForm_anamen> {
 public:
  TForm_anamen(HINSTANCE instance, IApplication& application, IMessages& messages);
  ~TForm_anamen() override;
  TForm_anamen(const TForm_anamen&) = delete;
  TForm_anamen& operator=(const TForm_anamen&) = delete;

  // Makes the application window, the form and its controls, then runs the
  // creation handler (its failures go to the general error display). Throws
  // PlatformError when a window class cannot be registered or a window made.
  void Create(AnamenPresenter& presenter);

  // Shows the application window's task bar button, then the form.
  void Show();
  // Key preview, for the program's message loop: the window's handlers see
  // each key before the control does. Returns true when the message is used
  // up and must not be dispatched.
  bool PreviewKey(MSG& msg);

  // What the presenter sees (ILoginView).
  Text UserName() const override;
  void SetUserName(const Text& text) override;
  SecretText Password() const override;
  void SetPassword(const SecretText& text) override;
  bool RememberTicked() const override;
  void SetRememberTicked(bool ticked) override;
  bool ChromeChecked() const override;
  bool MozillaChecked() const override;
  void FocusCheckedBrowser() override;
  void Close() override;
  void SetBusy(bool busy) override;
  std::uintptr_t Handle() const override { return reinterpret_cast<std::uintptr_t>(hwnd_); }

 private:
  // ---- Registration and layout (AnamenLayout.cpp)
  void RegisterClasses();
  void CreateWindows();
  void CreateControls();
  // A control above the painted scene, in the window's font unless given one.
  HWND AddControl(const wchar_t* windowClass, const wchar_t* text, DWORD style, const RECT& place, int id, HFONT font);
  void DescribeToReaders();

  // ---- The painted scene
  void PrepareBehind();
  void PaintScene(HWND window);
  const Painted* FocusMark() const;
  void RepaintFocusMark(HWND radio);

  // ---- Keyboard and focus (AnamenKeys.cpp)
  bool PreviewKeyDown(MSG& msg);
  bool PreviewCharacter(MSG& msg);
  bool IsOurs(HWND hwnd) const { return hwnd == hwnd_ || (hwnd && IsChild(hwnd_, hwnd)); }
  Focusable FocusableOf(HWND control) const;
  HWND ControlOf(Focusable focusable) const;
  // Moves the focus as the keyboard rules decided.
  void CarryOut(const FocusMove& move);
  void CheckBrowser(HWND radio);
  HWND FocusTarget() const;

  // ---- Window procedures and handlers (Anamen.cpp)
  // One handler per window kind: BaseWindow's procedure of the kind hands it
  // each message.
  LRESULT FormMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT ApplicationMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT GirisMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK RadioProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR);
  void OnActivate(WPARAM wParam);
  void OnFirstActivation();
  void OnSetFocus();
  bool OnCommand(WPARAM wParam, LPARAM lParam);
  // The password box's buffers: made large once, at creation, so that
  // overwriting them never moves the box's text to another block; and
  // overwritten past the box's text and in its undo buffer wherever the
  // launcher lets a password go.
  void ReservePasswordBuffers();
  void OverwritePasswordLeftovers(int span) const;
  int LeftoverSpan() const;
  HBRUSH OnCtlColorStatic(HDC dc, HWND control);
  void OnSize(WPARAM wParam, LPARAM lParam);
  bool OnSetCursor();
  bool OnSysCommand(WPARAM wParam);
  void OnClose();
  void OnGirisButtonDown();
  void OnGirisButtonUp(LPARAM lParam);

  template <class Handler>
  void Guarded(Handler&& handler) {
    RunGuarded(messages_, handler);
  }

  IApplication& application_;
  IMessages& messages_;
  AnamenPresenter* presenter_ = nullptr;
  ScreenReaders readers_;

  // The application window: hidden from view, it carries the task bar
  // button with the application title and owns the form.
  HWND applicationWindow_ = nullptr;

  // The controls with windows in their stacking order, bottom first, above
  // the painted ones. btn_giris is the sign-in face's click target.
  HWND btn_giris = nullptr;
  HWND edit_kuladi = nullptr;
  HWND edit_sifre = nullptr;
  HWND chb_hatirla = nullptr;
  HWND rb_chrome = nullptr;
  HWND rb_mozilla = nullptr;

  Font windowFont_, labelFont_, editFont_, checkFont_;
  AnamenScene scene_;

  HWND lastFocus_ = nullptr;
  bool busy_ = false;
  // The system's shared cursors, found once: each look-up costs the sign-in
  // a quarter of a millisecond under Wine.
  HCURSOR waitCursor_ = nullptr;
  HCURSOR arrowCursor_ = nullptr;
  bool girisPressed_ = false;
  // The longest text the password box has held, and whether the box is
  // being overwritten (its own changes then raise no handler).
  int longestPassword_ = 0;
  mutable bool overwriting_ = false;
};
