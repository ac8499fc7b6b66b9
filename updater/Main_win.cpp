// The updater's entry: its own start only, one copy, then the update.
#include <windows.h>

#include "context/Scrambler.h"
#include "platform/dlls/SystemDlls.h"
#include "platform/win32/Win32Messages.h"
#include "platform/win32/Win32Process.h"
#include "context/SettingsRecord.h"
#include "update/Arguments.h"
#include "update/UpdateRun.h"
#include "update/UpdateTexts.h"
#include "updater/Wiring.h"

// Refuses a start without the expected arguments before taking the lock, so such a start never
// counts as the running copy.
int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  RestrictLibrarySearch();
  Win32Messages messages(update_texts::kCaption);
  const std::optional<UpdaterArguments> arguments = ReadUpdaterArguments(FromWide(GetCommandLineW()));
  Text word = ScrambleText(Degerler.UpdaterAccessWord, Degerler.ScrambleKey);
  const bool own = AreOwnArguments(arguments, Degerler.FirmCode, word);
  // Overwritten at its full length right after the comparison, before a box can keep the process
  // waiting.
  word.assign(word.size(), '\0');
  if (!own) {
    messages.CaptionedBox(update_texts::Message(UpdateEnd::WrongStart), update_texts::kCaption);
    return static_cast<int>(UpdateEnd::WrongStart);
  }
  // Lives until wWinMain returns, so it covers the whole of RunUpdater, including the closing
  // message.
  Win32SingleInstance lock(kUpdaterInstanceName);
  if (lock.AnotherCopyRuns()) {
    messages.CaptionedBox(update_texts::Message(UpdateEnd::SecondCopy), update_texts::kCaption);
    return static_cast<int>(UpdateEnd::SecondCopy);
  }
  return RunUpdater(instance, messages);
}
