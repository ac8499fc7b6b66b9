#include "backoffice/StartupHandshake.h"

#include <exception>

#include "backoffice/ServiceRequest.h"
#include "context/Scrambler.h"
#include "platform/Database.h"

HandshakeOutcome RunStartupHandshake(LauncherContext& ctx, std::uint32_t requestNumber) {
  SecretText reply1;
  try {
    reply1 = FetchServiceReply(ctx, ctx.settings.ConnectionInfoUrl, requestNumber);
  } catch (const std::exception&) {
    return {HandshakeEnd::ConnectionTextFailed};
  }

  // The connection text holds the password: it stays a secret all the way
  // to the driver.
  try {
    const SecretText16 connectionText = Cp1254ToUtf16(ScrambleText(reply1, ctx.settings.ScrambleKey));
    reply1.Clear();
    ctx.baglanti_data.Open(connectionText.Get());
  } catch (const std::exception&) {
    return {HandshakeEnd::ServerConnectionFailed};
  }
  ctx.state.DbReady = kYes;

  // The web base's own handler: its failure never counts as the server's.
  try {
    ctx.state.WebBase = FetchServiceReply(ctx, ctx.settings.WebBaseUrl, requestNumber).Reveal();
  } catch (const std::exception&) {
    return {HandshakeEnd::WebBaseFailed};
  }
  return {HandshakeEnd::Ready};
}
