#pragma once
// The login window: the launcher's only window and its main window. It owns
// its components and forwards its events to the portable handlers, each under
// the general error display.
#include <windows.h>

#include <vector>

#include "shared/Context.h"
#include "shared/Guard.h"
#include "local/Scrambler.h"
#include "platform/odbc/Odbc.h"
#include "platform/win32/Win32Basics.h"
#include "platform/win32/Win32Files.h"
#include "platform/win32/Win32Shell.h"
#include "platform/win32/WinHttpClient.h"
#include "login/AnamenLogic.h"
#include "ui/GdiObjects.h"
#include "shared/LoginView.h"
#include "ui/Pictures.h"

class TForm_anamen : public ILoginView {
 public:
  TForm_anamen(HINSTANCE instance, Win32Application& application, Win32Messages& messages);
  ~TForm_anamen() override;
  TForm_anamen(const TForm_anamen&) = delete;
  TForm_anamen& operator=(const TForm_anamen&) = delete;

  // Shows the window and dispatches its events until the program ends.
  void Run();

  Text UserName() const override;
  void SetUserName(const Text& text) override;
  Text Password() const override;
  void SetPassword(const Text& text) override;
  bool RememberTicked() const override;
  void SetRememberTicked(bool ticked) override;
  int RememberTag() const override { return rememberTag_; }
  void SetRememberTag(int tag) override { rememberTag_ = tag; }
  bool ChromeChecked() const override;
  bool MozillaChecked() const override;
  void FocusCheckedBrowser() override;
  void PostTab() override;
  void Close() override;
  void SetBusy(bool busy) override;
  std::uintptr_t Handle() const override { return reinterpret_cast<std::uintptr_t>(hwnd_); }

 private:
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK GraphicProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK RadioProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR);
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

  void RegisterClasses();
  void CreateControls();
  void LoadPictures();
  void PaintScene(HDC dc);
  void RenderScene();
  void PaintFromScene(HWND window, HDC dc, const RECT& area);
  int Scale(int value) const { return MulDiv(value, dpi_, 96); }
  HFONT MakeFont(int pixelsAt96, const wchar_t* face = L"Verdana");

  // Key preview: the window's handlers see each key before the control does.
  // Returns true when the message is used up and must not be dispatched.
  bool PreviewKey(MSG& msg);
  bool IsOurs(HWND hwnd) const { return hwnd == hwnd_ || (hwnd && IsChild(hwnd_, hwnd)); }
  void MoveFocus(bool backwards);
  void CheckBrowser(HWND radio);
  std::vector<HWND> TabOrder() const;

  template <class Handler>
  void Guarded(Handler&& handler) { RunGuarded(messages_, handler); }

  HINSTANCE instance_;
  HWND hwnd_ = nullptr;
  Win32Application& application_;
  Win32Messages& messages_;

  // The components the window owns.
  Win32Clock clock_;
  Win32FileSystem files_;
  Win32DataProtection protection_;
  Win32Shell shell_;
  WinHttpClient wbcek;
  OdbcConnection baglanti_data;
  OdbcStoredProc proc_kontrol;

  LauncherContext context_;
  TAnamenLogic logic_;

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
  bool activated_ = false;
  bool busy_ = false;
  bool girisPressed_ = false;
  int rememberTag_ = 0;
};
