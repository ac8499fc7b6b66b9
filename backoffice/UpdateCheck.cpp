#include "backoffice/UpdateCheck.h"

#include <exception>

#include "backoffice/ServiceRequest.h"
#include "local/Scrambler.h"
#include "platform/Application.h"
#include "platform/Shell.h"
#include "shared/LoginView.h"

Text UpdaterParameters(const TDegerler& settings) {
  // The access word is revealed here only, for the updater's command line.
  return " " + settings.FirmCode + " " + ScrambleText(settings.UpdaterAccessWord, settings.ScrambleKey);
}

Text UpdaterPath(const TLauncherState& state) { return Trim(state.ProgramDir) + "\\ToviraB2bTm.exe"; }

bool btn_surumkontrolClick(LauncherContext& ctx) {
  // A draw of its own, apart from the handshake's number.
  ReseedFromClock(ctx.random, ctx.clock);
  const std::uint32_t requestNumber = ctx.random.Below(123654);

  Text failed = kNo;
  Text reply;
  try {
    reply = FetchServiceReply(ctx, ctx.settings.VersionUrl, requestNumber);
  } catch (const std::exception&) {
    failed = kYes;
  }
  if (failed == kYes) return false;

  // The version text comes plain; any difference at all hands off.
  if (reply == ctx.settings.BuildStamp) return false;

  ctx.shell.Open(ctx.view.Handle(), UpdaterPath(ctx.state), UpdaterParameters(ctx.settings));
  ctx.app.Terminate();
  return true;
}
