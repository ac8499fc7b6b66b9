#include "local/RememberedSignIn.h"

#include "base/Texts.h"
#include "local/DataPaths.h"
#include "local/RememberRecord.h"
#include "base/Wipe.h"
#include "platform/DataProtection.h"
#include "platform/Files.h"
#include "platform/Messages.h"
#include "shared/LoginView.h"

namespace {

// Ticks chb_hatirla with its handler muted; the mark is taken back also
// when ticking fails.
void TickWithoutHandler(ILoginView& view) {
  struct Mute {
    ILoginView& view;
    explicit Mute(ILoginView& v) : view(v) { view.SetRememberTag(1); }
    ~Mute() { view.SetRememberTag(0); }
    Mute(const Mute&) = delete;
    Mute& operator=(const Mute&) = delete;
  } mute(view);
  view.SetRememberTicked(true);
}

bool BeginsWith(const Text& content, const Text& head) {
  return !head.empty() && content.size() >= head.size() && content.compare(0, head.size(), head) == 0;
}

void Restore(ILoginView& view, const Text& record) {
  TRememberedFields fields = SplitRecord(record);
  if (fields.UserName) {
    view.SetUserName(*fields.UserName);
    WipeText(*fields.UserName);
  }
  if (fields.Password) {
    view.SetPassword(*fields.Password);
    WipeText(*fields.Password);
  }
}

void Save(LauncherContext& ctx, const Text& userName, const Text& password) {
  Text record = FormRecord(BuildFiller(ctx.random, ctx.clock), userName, password);
  TextWiper wipeRecord(record);
  // A refusal to protect throws before anything is written: the record never
  // reaches the disk in the clear.
  const Text content = ctx.protection.Protect(record);
  ctx.files.WriteFile(RememberMeFile(ctx.state.DataDir), content);
}

}  // namespace

void LoadRememberedSignIn(LauncherContext& ctx) {
  const Text file = RememberMeFile(ctx.state.DataDir);
  if (!ctx.files.FileExists(file)) return;
  Text content = ctx.files.ReadFile(file);
  TextWiper wipeContent(content);  // the older form is as good as plain

  if (std::optional<Text> record = ctx.protection.Unprotect(content)) {
    TextWiper wipeRecord(*record);
    Restore(ctx.view, *record);
  } else if (BeginsWith(content, ProtectedBlobHeader(ctx.protection))) {
    // Protected for another Windows user (or before a password reset):
    // nothing of it can be read, so nothing is restored.
  } else {
    Text record = OlderFormRecord(content, ctx.settings.ScrambleKey);
    TextWiper wipeRecord(record);
    Restore(ctx.view, record);
  }
  TickWithoutHandler(ctx.view);
}

void chb_hatirlaClick(LauncherContext& ctx) {
  ILoginView& view = ctx.view;
  if (view.RememberTag() == 1) return;

  if (!view.RememberTicked()) {
    ctx.files.RemoveFile(RememberMeFile(ctx.state.DataDir));
    return;
  }

  Text userName = view.UserName();
  TextWiper wipeUserName(userName);
  if (userName.empty()) {
    ctx.messages.ShowMessage(Cp1254FromUtf8(u8"Lütfen Öncelikle Kullanıcı Adını Belirtiniz"));
    // Unticking runs this handler again, which deletes the file.
    view.SetRememberTicked(false);
    return;
  }
  Text password = view.Password();
  TextWiper wipePassword(password);
  if (password.empty()) {
    ctx.messages.ShowMessage(Cp1254FromUtf8(u8"Lütfen Öncelikle Şifreyi Belirtiniz"));
    view.SetRememberTicked(false);
    return;
  }
  Save(ctx, userName, password);
}
