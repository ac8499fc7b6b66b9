#include "login/AnamenPresenter.h"

#include <optional>

#include "backoffice/BrowserLaunch.h"
#include "backoffice/SignIn.h"
#include "backoffice/StartupHandshake.h"
#include "backoffice/UpdateCheck.h"
#include "base/Wipe.h"
#include "local/DataFolder.h"
#include "local/RememberedSignIn.h"
#include "context/Guard.h"
#include "context/ServiceAddress.h"
#include "login/FocusRules.h"
#include "login/UserTexts.h"
#include "platform/Application.h"
#include "platform/Messages.h"
#include "platform/Shell.h"

using namespace user_texts;

// ---- Creation and activation ------------------------------------------------

// A remember-me file that cannot be read is shown, and the system drive is
// found all the same: without it no browser could be started later.
void AnamenPresenter::FormCreate() {
  PrepareDataFolder(ctx_);
  ctx_.state.DbReady = kNo;
  LoadRememberedSignIn();
  btn_surucubulClick();
}

void AnamenPresenter::LoadRememberedSignIn() {
  RememberedSignInLoad load = ::LoadRememberedSignIn(ctx_);
  RememberedFields& fields = load.value;
  // The password is a secret that wipes itself; the user name is wiped here.
  struct WipeUserName {
    std::optional<Text>& name;
    ~WipeUserName() {
      if (name) WipeText(*name);
    }
  } wipe{fields.UserName};
  switch (load.kind) {
    case RememberedSignInLoad::Kind::NoFile:
      return;
    case RememberedSignInLoad::Kind::Failed:
      return ShowFailure(load.failure);
    case RememberedSignInLoad::Kind::Loaded:
      break;
  }
  if (fields.UserName) view_.SetUserName(*fields.UserName);
  if (fields.Password) view_.SetPassword(*fields.Password);
  // The box is ticked whenever the file exists, whatever it restored.
  SetRememberTickedMuted(true);
}

bool AnamenPresenter::WindowActivated() {
  if (activationRaised_) return false;
  activationRaised_ = true;
  return true;
}

void AnamenPresenter::FormActivate() {
  const std::uint32_t requestNumber = DrawRequestNumber(ctx_.random, ctx_.clock);

  if (view_.RememberTicked()) view_.FocusCheckedBrowser();

  if (tag_ != 0) return;
  tag_ = 1;
  btn_surumkontrolClick();
  if (handedOff_ || ctx_.app.Terminated()) return;

  HandshakeOutcome outcome;
  {
    BusyCursor busy(view_);
    outcome = RunStartupHandshake(ctx_, requestNumber);
  }
  switch (outcome.kind) {
    case HandshakeEnd::Ready: return;
    case HandshakeEnd::ConnectionTextFailed: return EndWithWarning(kConnectionTextRequestFailed);
    case HandshakeEnd::ServerConnectionFailed: return EndWithWarning(kServerConnectionFailed);
    case HandshakeEnd::WebBaseFailed: return EndWithWarning(kWebBaseRequestFailed);
  }
}

void AnamenPresenter::btn_surucubulClick() { FindSystemDrive(ctx_); }

void AnamenPresenter::btn_surumkontrolClick() {
  UpdateCheckOutcome outcome;
  {
    BusyCursor busy(view_);
    outcome = CheckForUpdate(ctx_);
  }
  if (outcome.kind != UpdateCheckOutcome::Kind::HandOff) return;
  // An updater that cannot start would end every start in silence: say so,
  // then end all the same.
  if (!ctx_.shell.Open(view_.Handle(), outcome.value.path, outcome.value.parameters))
    messages_.ShowMessage(UpdaterNotStarted(outcome.value.path));
  ctx_.app.Terminate();
  handedOff_ = true;
}

// ---- Keys ---------------------------------------------------------------------

void AnamenPresenter::FormKeyDown(std::uint16_t& key) {
  if (key == kVkEscape) view_.Close();
}

std::optional<FocusMove> AnamenPresenter::FormKeyPress(char& key, Focusable focus) {
  if (key != '\r') return std::nullopt;
  key = 0;
  // Forwards, whatever modifier is held: the handlers look at the key alone.
  return FocusMoveFor(kVkTab, false, focus, view_.ChromeChecked());
}

void AnamenPresenter::rb_chromeKeyDown(std::uint16_t& key) {
  if (key == kVkReturn) btn_girisClick();
}

// ---- The sign-in ----------------------------------------------------------------

void AnamenPresenter::btn_girisClick() {
  Text user = view_.UserName();
  TextWiper wipeUser(user);
  if (user.empty()) return messages_.ShowMessage(kEnterUserName);
  const SecretText password = view_.Password();
  if (password.Empty()) return messages_.ShowMessage(kEnterPassword);
  if (ctx_.state.DbReady == kNo) return EndWithWarning(kServerConnectionFailed);

  SignInAskOutcome asked;
  {
    BusyCursor busy(view_);
    asked = AskSignIn(ctx_, user, password);
  }
  if (asked.kind == SignInAskEnd::Failed) return ShowFailure(asked.failure);

  // The remembered sign-in follows the credentials just used, whatever the
  // answer. A save that fails stops the sign-in (the user can untick and
  // sign in); a forget that fails is shown, and the answer acted upon.
  if (!UpdateRememberedSignIn()) return;

  const SignInOutcome outcome = ReadSignInReply(ctx_.state);
  if (outcome.kind == SignInOutcome::Kind::Refused) messages_.ShowMessage(kSignInRefused + outcome.value);
  if (outcome.kind == SignInOutcome::Kind::Accepted) LaunchBrowser();
}

void AnamenPresenter::LaunchBrowser() {
  std::optional<Browser> choice;
  if (view_.ChromeChecked()) choice = Browser::Chrome;
  else if (view_.MozillaChecked()) choice = Browser::Firefox;
  switch (PrepareBrowserLaunch(ctx_, choice).kind) {
    case LaunchOutcome::Kind::Start:
      ctx_.shell.Open(view_.Handle(), ctx_.state.BrowserPath, ctx_.state.LaunchArgs);
      ctx_.app.Terminate();
      return;
    case LaunchOutcome::Kind::ChromeNotFound: return messages_.ShowMessage(kChromeNotFound);
    case LaunchOutcome::Kind::FirefoxNotFound: return messages_.ShowMessage(kFirefoxNotFound);
    case LaunchOutcome::Kind::NotHandedOver: return messages_.ShowMessage(kAddressNotHandedOver);
    case LaunchOutcome::Kind::NoChoice: return;
  }
}

// ---- The remembered sign-in -------------------------------------------------------

void AnamenPresenter::chb_hatirlaClick() { UpdateRememberedSignIn(); }

// The tick and, when it asks to remember, the two fields are read once.
bool AnamenPresenter::UpdateRememberedSignIn() {
  if (rememberTag_ == 1) return true;
  if (!view_.RememberTicked()) {
    Forget();
    return true;
  }
  Text user = view_.UserName();
  TextWiper wipeUser(user);
  if (user.empty()) return RefuseToRemember(kEnterUserName);
  const SecretText password = view_.Password();
  if (password.Empty()) return RefuseToRemember(kEnterPassword);
  if (const RememberOutcome stored = RememberSignIn(ctx_, user, password); stored.kind == RememberEnd::Failed) {
    ShowFailure(stored.failure);  // the box stays ticked
    return false;
  }
  return true;
}

// The box stays as the user set it, also when the file stays: the failure
// tells in Windows' words that the earlier sign-in is still on the disk, and
// a tick put back would store the password at the next sign-in unasked.
void AnamenPresenter::Forget() {
  if (const ForgetOutcome forgotten = ForgetSignIn(ctx_); forgotten.kind == ForgetEnd::Failed)
    ShowFailure(forgotten.failure);
}

// The box comes unticked after the message, and what was stored goes.
bool AnamenPresenter::RefuseToRemember(const Text& message) {
  messages_.ShowMessage(message);
  SetRememberTickedMuted(false);
  Forget();
  return true;
}

// The box's Tag mutes its click handler while the program changes the tick.
void AnamenPresenter::SetRememberTickedMuted(bool ticked) {
  rememberTag_ = 1;
  view_.SetRememberTicked(ticked);
  rememberTag_ = 0;
}

// ---- The displays ------------------------------------------------------------------

void AnamenPresenter::EndWithWarning(const Text& message) {
  messages_.CaptionedBox(message, kBackOfficeCaption);
  ctx_.app.Terminate();
}

void AnamenPresenter::ShowFailure(const StepFailure& failure) {
  ::ShowFailure(messages_, failure);
}
