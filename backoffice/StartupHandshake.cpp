#include "backoffice/StartupHandshake.h"

#include <exception>

#include "backoffice/ServiceRequest.h"
#include "base/Wipe.h"
#include "local/Scrambler.h"
#include "platform/Application.h"
#include "platform/Database.h"
#include "shared/LoginView.h"

namespace {

void EndWith(LauncherContext& ctx, const char8_t* message) {
  BackOfficeWarning(ctx, Cp1254FromUtf8(message));
  ctx.app.Terminate();
}

}  // namespace

void RunStartupHandshake(LauncherContext& ctx, std::uint32_t requestNumber) {
  Text failureMark;
  Text reply1;
  try {
    reply1 = FetchServiceReply(ctx, ctx.settings.ConnectionInfoUrl, requestNumber);
  } catch (const std::exception&) {
    failureMark = "W";
  }
  if (!failureMark.empty()) return EndWith(ctx, u8"İnternet Bağlantı Hatası.1");

  bool connected = false;
  bool webBaseFailed = false;
  // The connection text holds the password: its copies do not outlive the step.
  try {
    Text connectionText = ScrambleText(reply1, ctx.settings.ScrambleKey);
    std::u16string wide = Cp1254ToUtf16(connectionText);
    WipeText(connectionText);
    WipeText(reply1);
    try {
      BusyCursor busy(ctx.view);
      ctx.baglanti_data.Open(wide);
    } catch (...) {
      WipeText(wide);
      throw;
    }
    WipeText(wide);
    connected = true;
    ctx.state.DbReady = kYes;

    // The web base's own handler: its failure never counts as the server's.
    try {
      ctx.state.WebBase = FetchServiceReply(ctx, ctx.settings.WebBaseUrl, requestNumber);
    } catch (const std::exception&) {
      webBaseFailed = true;
    }
  } catch (const std::exception&) {
    connected = false;
  }
  if (!connected) return EndWith(ctx, u8"Sunucu Bağlantı Hatası.");
  if (webBaseFailed) return EndWith(ctx, u8"İnternet Bağlantı Hatası.2");
}
