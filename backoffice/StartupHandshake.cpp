#include "backoffice/StartupHandshake.h"

#include <exception>

#include "backoffice/ServiceRequest.h"
#include "base/Wipe.h"
#include "context/Scrambler.h"
#include "platform/Database.h"

HandshakeOutcome RunStartupHandshake(LauncherContext& ctx, std::uint32_t requestNumber) {
  Text reply1;
  try {
    reply1 = FetchServiceReply(ctx, ctx.settings.ConnectionInfoUrl, requestNumber);
  } catch (const std::exception&) {
    return HandshakeOutcome::ConnectionTextFailed;
  }

  // The connection text holds the password: its copies do not outlive the step.
  try {
    Text connectionText = ScrambleText(reply1, ctx.settings.ScrambleKey);
    std::u16string wide = Cp1254ToUtf16(connectionText);
    WipeText(connectionText);
    WipeText(reply1);
    try {
      ctx.baglanti_data.Open(wide);
    } catch (...) {
      WipeText(wide);
      throw;
    }
    WipeText(wide);
  } catch (const std::exception&) {
    return HandshakeOutcome::ServerConnectionFailed;
  }
  ctx.state.DbReady = kYes;

  // The web base's own handler: its failure never counts as the server's.
  try {
    ctx.state.WebBase = FetchServiceReply(ctx, ctx.settings.WebBaseUrl, requestNumber);
  } catch (const std::exception&) {
    return HandshakeOutcome::WebBaseFailed;
  }
  return HandshakeOutcome::Ready;
}
