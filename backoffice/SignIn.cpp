#include "backoffice/SignIn.h"

#include "platform/Database.h"

namespace {

constexpr std::size_t kReplyCut = 255;

// Runs the sign-in procedure and forms the reply. Failures pass to the caller;
// the data set they leave open is closed by the next run.
Text AskBackOffice(LauncherContext& ctx, const SecretText& user, const SecretText& password) {
  ctx.proc_kontrol.Close();
  // After a lost connection the next try connects again first (the data set
  // on the old connection closed before), within the one limit of the try;
  // a failure of that is a failure of the sign-in like any other here.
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

SignInAskOutcome AskSignIn(LauncherContext& ctx, const Text& userName, const SecretText& password) {
  const SecretText trimmedPassword = Trim(password);
  const SecretText trimmedUser = Trim(SecretText(userName));
  return OutcomeOf<SignInAskOutcome>(SignInAskEnd::Answered, [&] {
    ctx.state.SignInReply = AskBackOffice(ctx, trimmedUser, trimmedPassword);
  });
}

SignInOutcome ReadSignInReply(TLauncherState& state) {
  SplitSignInReply(state.SignInReply, state.SignInStatus, state.SignInValue);
  SignInOutcome outcome{SignInEnd::Other};
  if (state.SignInStatus == "ERROR") outcome.kind = SignInOutcome::Kind::Refused;
  else if (state.SignInStatus == "OK") outcome.kind = SignInOutcome::Kind::Accepted;
  if (outcome.kind != SignInOutcome::Kind::Other) outcome.value = state.SignInValue;
  return outcome;
}
