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
  UpdateContext context{Degerler, UpdaterSettings, http,        http,
                        platform, files,           ProcessRandom(), clock,
                        OwnFolder(), HttpLimits.RequestTimeoutMs};

  CancelGate gate;
  UpdaterWindow window(instance, Degerler.FirmCode, gate);
  if (!RunGuarded(messages, [&] { window.Create(); })) return 1;
  int exitCode = 0;
  window.Run([&] { return RunUpdate(context, window, gate); },
             [&](const UpdateOutcome& outcome) {
               exitCode = static_cast<int>(outcome.end);
               const Text message = OutcomeMessage(outcome);
               if (!message.empty()) messages.CaptionedBox(message, update_texts::kCaption);
             });
  return exitCode;
}
