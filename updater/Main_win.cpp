// The updater's entry: its own start only, one copy, then the update.
#include <windows.h>

#include <cstdint>

#include "context/Scrambler.h"
#include "platform/dlls/SystemDlls.h"
#include "platform/win32/Win32Messages.h"
#include "platform/win32/Win32Process.h"
#include "context/SettingsRecord.h"
#include "update/Arguments.h"
#include "update/UpdateRun.h"
#include "update/UpdateTexts.h"
#include "updater/Wiring.h"

namespace {

// The copy's lock is the handle its original handed down (see StartOwnCopy):
// open here from the start, it is kept, never closed, like the lock itself.
// A mark that names no such handle (a command line typed by hand) is no
// hand-over: that run takes the lock as any other does.
bool HoldsHandedLock(const std::optional<std::uint32_t>& value) {
  if (!value) return false;
  const HANDLE handle = reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(*value));
  DWORD flags = 0;
  if (!GetHandleInformation(handle, &flags)) return false;
  const HANDLE named = OpenMutexA(SYNCHRONIZE, FALSE, kUpdaterInstanceName);
  if (!named) return false;
  CloseHandle(named);
  // A mutex (nobody owns the lock's): only a mutex can be released.
  return WaitForSingleObject(handle, 0) == WAIT_OBJECT_0 && ReleaseMutex(handle);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  RestrictLibrarySearch();
  Win32Messages messages(update_texts::kCaption);
  Text line = FromWide(GetCommandLineW());
  const std::optional<std::uint32_t> handed = TakeHandOverMark(line);
  const std::optional<UpdaterArguments> arguments = ReadUpdaterArguments(line);
  Text word = ScrambleText(Degerler.UpdaterAccessWord, Degerler.ScrambleKey);
  const bool own = AreOwnArguments(arguments, Degerler.FirmCode, word);
  word.assign(word.size(), '\0');
  if (!own) {
    messages.CaptionedBox(update_texts::Message(UpdateEnd::WrongStart), update_texts::kCaption);
    return static_cast<int>(UpdateEnd::WrongStart);
  }
  const bool copy = HoldsHandedLock(handed);
  Win32SingleInstance lock(kUpdaterInstanceName);
  if (!copy && lock.AnotherCopyRuns()) {
    messages.CaptionedBox(update_texts::Message(UpdateEnd::SecondCopy), update_texts::kCaption);
    return static_cast<int>(UpdateEnd::SecondCopy);
  }
  return RunUpdater(instance, messages, copy, line);
}
