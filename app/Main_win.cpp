// The program entry: one copy only, then the wired program and its loop.
#include <windows.h>

#include "app/SecondCopy.h"
#include "app/Wiring.h"
#include "platform/dlls/SystemDlls.h"
#include "platform/win32/Win32Messages.h"
#include "platform/win32/Win32Process.h"
#include "context/Product.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  // Before anything loads a library by name: the system folder only, never
  // the exe's own folder, which may be one that others can write to.
  RestrictLibrarySearch();
  Win32Messages messages(kApplicationTitle);
  Win32SingleInstance lock(kSingleInstanceName);
  if (RefuseSecondCopy(lock, messages)) return 0;
  return RunLauncher(instance, messages);
}
