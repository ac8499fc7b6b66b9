#pragma once
// The login window Form_anamen: the launcher's only window and its main
// window. It shows and forwards: its events go to the presenter
// (AnamenPresenter), each under the general error display, and it carries
// out the focus moves the keyboard rules decide. It is given everything it
// uses.
//
// Its rooms: AnamenLayout.cpp (classes, the windows and their controls),
// AnamenScene.cpp (the painted pictures and labels), AnamenKeys.cpp (key
// preview and focus), Anamen.cpp (window procedures, On... handlers, the view).
#include <windows.h>

#include <cstdint>
#include <string>

#include "login/AnamenPresenter.h"
#include "login/FocusRules.h"
#include "login/LoginView.h"
#include "platform/Application.h"
#include "platform/win32/Win32Handles.h"
#include "platform/Messages.h"
#include "context/Guard.h"
#include "ui/Accessibility.h"
#include "ui/Pictures.h"

// A control's place at 96 dpi, relative to the client area.
struct Place {
  int left, top, width, height;
};

class TForm_anamen : public ILoginView {
 public:
  TForm_anamen(HINSTANCE instance, IApplication& application, IMessages& messages);
  ~TForm_anamen() override;
  TForm_anamen(const TForm_anamen&) = delete;
  TForm_anamen& operator=(const TForm_anamen&) = delete;

  // Makes the application window, the form and its controls, then runs the
  // creation handler (its failures go to the general error display). Throws
  // PlatformError when a window class cannot be registered or a window made.
  void Create(AnamenPresenter& presenter);

  // Shows the window and dispatches its events until the program ends.
  void Run();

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
  HWND MakeControl(const wchar_t* windowClass, const std::wstring& text, DWORD style, const Place& place, int id,
                   HFONT font);
  void LoadPictures();
  HFONT MakeFont(int pixelsAt96, const wchar_t* face = L"Verdana");
  int Scale(int value) const { return MulDiv(value, dpi_, 96); }

  // ---- The painted scene (AnamenScene.cpp)
  void PaintScene(HDC dc);
  void RenderScene();
  void PaintFromScene(HWND window, HDC dc, const RECT& area);
  void PaintWaitingGraphics();
  void PaintFocusMarks(HDC dc);
  void RepaintFocusMark(HWND radio);

  // ---- Keyboard and focus (AnamenKeys.cpp)
  // Key preview: the window's handlers see each key before the control does.
  // Returns true when the message is used up and must not be dispatched.
  bool PreviewKey(MSG& msg);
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
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK ApplicationProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK GraphicProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK RadioProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR);
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT HandleGraphicMessage(HWND graphic, UINT message, WPARAM wParam, LPARAM lParam);
  void OnActivate(WPARAM wParam);
  void OnFirstActivation();
  void OnSetFocus();
  bool OnCommand(WPARAM wParam, LPARAM lParam);
  // Empties the password box's undo buffer (EM_EMPTYUNDOBUFFER).
  void ForgetPasswordEdits() const;
  HBRUSH OnCtlColorStatic(HDC dc, HWND control);
  void OnPaint(HWND window);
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

  HINSTANCE instance_;
  IApplication& application_;
  IMessages& messages_;
  AnamenPresenter* presenter_ = nullptr;
  ScreenReaders readers_;

  // The application window: hidden from view, it carries the task bar
  // button with the application title and owns the form.
  HWND applicationWindow_ = nullptr;
  HWND hwnd_ = nullptr;

  // Controls in their stacking order, bottom first.
  HWND Image1 = nullptr;
  HWND btn_giris = nullptr;
  HWND Image2 = nullptr;
  HWND Image3 = nullptr;
  HWND HotSpotImage2 = nullptr;
  HWND sLabel1 = nullptr;
  HWND sLabel2 = nullptr;
  HWND edit_kuladi = nullptr;
  HWND edit_sifre = nullptr;
  HWND chb_hatirla = nullptr;
  HWND rb_chrome = nullptr;
  HWND rb_mozilla = nullptr;

  int dpi_ = 96;
  Font windowFont_, labelFont_, editFont_, checkFont_;
  Picture background_, girisFace_, chromeLabel_, mozillaLabel_, logo_;
  Brush behind_[3];  // what lies behind chb_hatirla, rb_chrome and rb_mozilla

  HWND lastFocus_ = nullptr;
  bool busy_ = false;
  bool girisPressed_ = false;
  bool scenePainted_ = false;
};
