#pragma once
// The login window: the launcher's only window and its main window. It owns
// its components and forwards its events to the portable handlers.
#include <windows.h>

#include "app/Context.h"
#include "app/Guard.h"
#include "local/Scrambler.h"
#include "platform/odbc/Odbc.h"
#include "platform/win32/Win32Basics.h"
#include "platform/win32/Win32Files.h"
#include "platform/win32/Win32Shell.h"
#include "platform/win32/WinHttpClient.h"
#include "ui/AnamenLogic.h"
#include "ui/LoginView.h"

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
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void CreateControls();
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
  int rememberTag_ = 0;
  bool remembered_ = false;
  bool firstActivationSeen_ = false;
};
