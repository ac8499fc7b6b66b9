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
#include "update/Arguments.h"
#include "update/UpdateRun.h"
#include "update/UpdateTexts.h"
#include "updater/Report_win.h"

namespace {

// Gives the folder without its closing backslash, as the paths built from programDir add their
// own.
Text OwnFolder() {
  Win32Application self;
  const Text path = self.ProgramFilePath();
  const std::size_t slash = path.find_last_of('\\');
  return slash == Text::npos ? Text() : path.substr(0, slash);
}

}  // namespace

int RunUpdater(HINSTANCE instance, IMessages& messages, bool isCopy, const Text& commandLine) {
  Win32Clock clock;
  Win32FileSystem files;
  WinHttpClient http(HttpLimits);
  Win32UpdatePlatform platform(Degerler.FirmCode);
  const auto failed = [&](const Text& why) {
    messages.CaptionedBox(update_texts::MessageWith(UpdateEnd::HandOverFailed, why, {}), update_texts::kCaption);
    return static_cast<int>(UpdateEnd::HandOverFailed);
  };
  // msiexec replaces the updater's own file too: nothing of the install
  // folder may be in use while it runs, so the install runs from a copy.
  Text programDir = OwnFolder();
  const std::optional<Text> msiFolder = MsiInstallFolder(platform, UpdaterSettings);
  if (isCopy) {
    if (!msiFolder) return failed(Cp1254FromUtf8(u8"Windows Installer kurulumu bulunamadı"));
    programDir = *msiFolder;
  } else if (msiFolder && SameFolder(*msiFolder, programDir)) {
    try {
      platform.StartOwnCopy(kUpdaterInstanceName,
                            [&](std::uint32_t lock) { return HandOverParameters(commandLine, lock); });
    } catch (const LauncherError& e) {
      return failed(e.Message());
    }
    return static_cast<int>(UpdateEnd::HandedOver);
  }
  UpdateContext context{Degerler, UpdaterSettings, http, http, platform, files, ProcessRandom(), clock, programDir,
                        HttpLimits.RequestTimeoutMs};

  CancelGate gate;
  UpdaterWindow window(instance, Degerler.FirmCode, gate);
  if (!RunGuarded(messages, [&] { window.Create(); })) return 1;
  const ULONGLONG started = GetTickCount64();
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
  // How it ended, told with the window still up. The report goes while the
  // message shows (after the new launcher's start); the updater waits for
  // it before it ends.
  const UpdateOutcome& outcome = window.EndRun();
  PendingReport report(outcome, static_cast<unsigned long>((GetTickCount64() - started + 500) / 1000));
  const Text message = OutcomeMessage(outcome);
  if (!message.empty()) messages.CaptionedBox(message, update_texts::kCaption);
  else ShowWindow(window.Handle(), SW_HIDE);
  return static_cast<int>(outcome.end);
}
