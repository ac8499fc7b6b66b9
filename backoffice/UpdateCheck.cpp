#include "backoffice/UpdateCheck.h"

#include <exception>

#include "backoffice/ServiceRequest.h"
#include "context/Scrambler.h"
#include "context/ServiceAddress.h"

Text UpdaterParameters(const SettingsRecord& settings) {
  // The access word is revealed here only, for the updater's command line.
  return " " + settings.FirmCode + " " + ScrambleText(settings.UpdaterAccessWord, settings.ScrambleKey);
}

Text UpdaterPath(const TLauncherState& state) { return Trim(state.ProgramDir) + "\\ToviraB2bTm.exe"; }

UpdateCheckOutcome CheckForUpdate(LauncherContext& ctx) {
  // A draw of its own, apart from the handshake's number.
  const std::uint32_t requestNumber = DrawRequestNumber(ctx.random, ctx.clock);

  UpdateCheckOutcome outcome{UpdateCheckOutcome::Kind::RequestFailed};
  SecretText reply;
  try {
    reply = FetchServiceReply(ctx, ctx.settings.VersionUrl, requestNumber);
  } catch (const std::exception&) {
    return outcome;  // silently on to the handshake
  }

  // The version text comes plain; any difference at all hands off.
  if (reply.Get() == ctx.settings.BuildStamp) {
    outcome.kind = UpdateCheckOutcome::Kind::UpToDate;
    return outcome;
  }
  outcome.kind = UpdateCheckOutcome::Kind::HandOff;
  outcome.value.path = UpdaterPath(ctx.state);
  outcome.value.parameters = UpdaterParameters(ctx.settings);
  return outcome;
}
