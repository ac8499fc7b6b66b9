/*
 * Builds every adapter and component as a local of one function, ties them together in the
 * context, and runs the window on them. The presenter works on that context and the window, and
 * the window gets the presenter through Create. All of them outlive the message loop, because the
 * function returns only after it.
 */
#include "app/Wiring.h"

#include "backoffice/SignIn.h"
#include "context/Scrambler.h"
#include "login/AnamenPresenter.h"
#include "platform/odbc/Odbc.h"
#include "platform/win32/Win32FileSystem.h"
#include "platform/win32/Win32Process.h"
#include "platform/win32/Win32Protection.h"
#include "platform/win32/Win32Shell.h"
#include "platform/win32/WinHttpClient.h"
#include "context/Context.h"
#include "context/SettingsRecord.h"
#include "context/Guard.h"
#include "context/LauncherState.h"
#include "ui/Anamen.h"

int RunLauncher(HINSTANCE instance, IMessages& messages) {
  Win32Application application;
  Win32Clock clock;
  Win32FileSystem files;
  Win32DataProtection protection;
  Win32MemoryProtection memory;  // seals the connection text kept for a reconnect
  Win32Shell shell;

  // The window's components, freed at exit in the reverse order.
  WinHttpClient wbcek(HttpLimits);
  OdbcConnection baglanti_data(memory);
  // Built on baglanti_data, so it must be declared after it.
  OdbcStoredProc proc_kontrol(baglanti_data, Degerler.SignInProcedure, {kUserNameInput, kPasswordInput},
                              "proc_kontrol", DatabaseLimits.SignInTimeoutSeconds);

  TForm_anamen Form_anamen(instance, application, messages);
  LauncherContext context{Degerler, LauncherState, application,  clock,        ProcessRandom(), files,
                          protection, wbcek,      baglanti_data, proc_kontrol, shell};
  AnamenPresenter presenter(context, Form_anamen, messages);
  if (!RunGuarded(messages, [&] { Form_anamen.Create(presenter); })) return 1;
  Form_anamen.Show();
  // The message loop, with the window's key preview in front of the controls.
  MSG msg;
  // GetMessageW gives 0 on WM_QUIT and -1 on an error; "> 0" ends the loop on both, where a plain
  // truth test would go on after -1.
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (Form_anamen.PreviewKey(msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}
