#include "updater/Wiring.h"

#include "context/Scrambler.h"
#include "platform/win32/Win32FileSystem.h"
#include "platform/win32/Win32Process.h"
#include "platform/win32/Win32Update.h"
#include "platform/win32/WinHttpClient.h"
#include "context/SettingsRecord.h"
#include "context/Guard.h"
#include "context/UpdaterSettings.h"
#include "update-ui/UpdaterWindow.h"
#include "update/UpdateRun.h"
#include "update/UpdateTexts.h"

namespace {

Text OwnFolder() {
  Win32Application self;
  const Text path = self.ProgramFilePath();
  const std::size_t slash = path.find_last_of('\\');
  return slash == Text::npos ? Text() : path.substr(0, slash);
}

}  // namespace

int RunUpdater(HINSTANCE instance, IMessages& messages) {
  Win32Clock clock;
  Win32FileSystem files;
  WinHttpClient http(HttpLimits);
  Win32UpdatePlatform platform(Degerler.FirmCode);
  UpdateContext context{Degerler, UpdaterSettings, http, http, platform, files, ProcessRandom(), clock, OwnFolder()};

  CancelGate gate;
  UpdaterWindow window(instance, Degerler.FirmCode, gate);
  if (!RunGuarded(messages, [&] { window.Create(); })) return 1;
  // The run on a thread of its own, reporting to the window; the message
  // loop here until its end has reached the window, with the window's
  // dialog keys in front of the controls.
  window.StartRun([&] { return RunUpdate(context, window, gate); });
  MSG msg;
  while (window.Running() && GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (window.HandleDialogMessage(msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  // How it ended, told with the window still up.
  const UpdateOutcome& outcome = window.EndRun();
  const Text message = OutcomeMessage(outcome);
  if (!message.empty()) messages.CaptionedBox(message, update_texts::kCaption);
  return static_cast<int>(outcome.end);
}
