// The program entry: one copy only, then the login window and its loop.
#include <windows.h>

#include "app/Entry.h"
#include "platform/win32/Win32Basics.h"
#include "shared/Product.h"
#include "ui/Anamen.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  Win32Messages messages(kApplicationTitle);
  Win32SingleInstance lock(kSingleInstanceName);
  if (RefuseSecondCopy(lock, messages)) return 0;

  Win32Application application;
  TForm_anamen Form_anamen(instance, application, messages);
  Form_anamen.Run();
  return 0;
}
