#include "backoffice/SignIn.h"

#include "backoffice/BrowserLaunch.h"
#include "backoffice/ServiceRequest.h"
#include "base/Wipe.h"
#include "local/RememberedSignIn.h"
#include "platform/Application.h"
#include "platform/Database.h"
#include "platform/Messages.h"
#include "shared/LoginView.h"

namespace {

constexpr std::size_t kReplyCut = 255;

// Runs the sign-in procedure and forms the reply. Failures pass to the caller;
// the data set they leave open is closed by the next run.
Text AskBackOffice(LauncherContext& ctx, const Text& user, const Text& password) {
  BusyCursor busy(ctx.view);
  ctx.proc_kontrol.Close();
  // After a lost connection the next try connects again first (the data set
  // on the old connection closed before); a failure of that goes to the
  // general error display like any other here.
  if (ctx.baglanti_data.IsLost()) ctx.baglanti_data.Reopen();
  ctx.proc_kontrol.SetParam(kUserNameInput, user);
  ctx.proc_kontrol.SetParam(kPasswordInput, password);
  ctx.proc_kontrol.Open();
  const std::optional<Text> sonuc = ctx.proc_kontrol.Field("Sonuc");
  const Text reply = sonuc && !sonuc->empty() ? *sonuc + "|" : Cp1254FromUtf8(u8"ERROR|Kullanıcı Hatası|");
  ctx.proc_kontrol.Close();
  return reply;
}

}  // namespace

void SplitSignInReply(Text& reply, Text& status, Text& value) {
  int counter = 0;
  for (std::size_t bar; (bar = reply.find('|')) != Text::npos;) {
    ++counter;
    Text field = reply.substr(0, bar);
    reply = reply.substr(bar + 1, kReplyCut);
    if (counter == 1) status = std::move(field);
    else if (counter == 2) value = std::move(field);
  }
}

void btn_girisClick(LauncherContext& ctx) {
  const Text user = ctx.view.UserName();
  if (user.empty()) {
    ctx.messages.ShowMessage(Cp1254FromUtf8(u8"Lütfen Öncelikle Kullanıcı Adını Belirtiniz"));
    return;
  }
  Text password = ctx.view.Password();
  TextWiper wipePassword(password);
  if (password.empty()) {
    ctx.messages.ShowMessage(Cp1254FromUtf8(u8"Lütfen Öncelikle Şifreyi Belirtiniz"));
    return;
  }
  if (ctx.state.DbReady == kNo) {
    BackOfficeWarning(ctx, Cp1254FromUtf8(u8"Sunucu Bağlantı Hatası."));
    ctx.app.Terminate();
    return;
  }

  Text trimmedPassword = Trim(password);
  TextWiper wipeTrimmed(trimmedPassword);
  ctx.state.SignInReply = AskBackOffice(ctx, Trim(user), trimmedPassword);

  // The remembered sign-in follows the credentials just used, whatever the answer.
  chb_hatirlaClick(ctx);

  SplitSignInReply(ctx.state.SignInReply, ctx.state.SignInStatus, ctx.state.SignInValue);
  if (ctx.state.SignInStatus == "ERROR") {
    ctx.messages.ShowMessage(Cp1254FromUtf8(u8"Girişte Hata Oluştu : ") + ctx.state.SignInValue);
  }
  if (ctx.state.SignInStatus == "OK") LaunchBrowser(ctx);
}
