#include "login/AnamenPresenter.h"

#include <optional>

#include "backoffice/BrowserLaunch.h"
#include "backoffice/SignIn.h"
#include "backoffice/StartupHandshake.h"
#include "backoffice/UpdateCheck.h"
#include "base/Wipe.h"
#include "local/DataFolder.h"
#include "local/RememberedSignIn.h"
#include "local/Scrambler.h"
#include "login/FocusRules.h"
#include "login/UserTexts.h"
#include "platform/Application.h"
#include "platform/Messages.h"
#include "platform/Shell.h"

using namespace user_texts;

// ---- Creation and activation ------------------------------------------------

// A failure in one step leaves the later steps undone.
void AnamenPresenter::FormCreate() {
  PrepareDataFolder(ctx_);
  ctx_.state.DbReady = kNo;
  if (!LoadRememberedSignIn()) return;
  btn_surucubulClick();
}

bool AnamenPresenter::LoadRememberedSignIn() {
  RememberedSignInLoad load = ::LoadRememberedSignIn(ctx_);
  RememberedFields& fields = load.fields;
  struct WipeFields {
    RememberedFields& fields;
    ~WipeFields() {
      if (fields.UserName) WipeText(*fields.UserName);
      if (fields.Password) WipeText(*fields.Password);
    }
  } wipe{fields};
  switch (load.kind) {
    case RememberedSignInLoad::Kind::NoFile:
      return true;
    case RememberedSignInLoad::Kind::Failed:
      ShowFailure(load.failure);
      return false;
    case RememberedSignInLoad::Kind::Loaded:
      break;
  }
  if (fields.UserName) view_.SetUserName(*fields.UserName);
  if (fields.Password) view_.SetPassword(*fields.Password);
  // The box is ticked whenever the file exists, whatever it restored.
  SetRememberTickedMuted(true);
  return true;
}

bool AnamenPresenter::WindowActivated() {
  if (activationRaised_) return false;
  activationRaised_ = true;
  return true;
}

void AnamenPresenter::FormActivate() {
  ReseedFromClock(ctx_.random, ctx_.clock);
  const std::uint32_t requestNumber = ctx_.random.Below(123654);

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
  switch (outcome) {
    case HandshakeOutcome::Ready: return;
    case HandshakeOutcome::ConnectionTextFailed: return EndWithWarning(kConnectionTextRequestFailed);
    case HandshakeOutcome::ServerConnectionFailed: return EndWithWarning(kServerConnectionFailed);
    case HandshakeOutcome::WebBaseFailed: return EndWithWarning(kWebBaseRequestFailed);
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
  ctx_.shell.Open(view_.Handle(), outcome.updaterPath, outcome.updaterParameters);
  ctx_.app.Terminate();
  handedOff_ = true;
}

// ---- Keys ---------------------------------------------------------------------

void AnamenPresenter::FormKeyDown(std::uint16_t& key) {
  if (key == kVkEscape) view_.Close();
}

void AnamenPresenter::FormKeyPress(char& key) {
  if (key == '\r') {
    key = 0;
    view_.PostTab();
  }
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

  std::optional<StepFailure> failure;
  {
    BusyCursor busy(view_);
    failure = AskSignIn(ctx_, user, password);
  }
  if (failure) return ShowFailure(*failure);

  // The remembered sign-in follows the credentials just used, whatever the
  // answer; when its file fails, the answer is not acted upon.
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

bool AnamenPresenter::UpdateRememberedSignIn() {
  if (rememberTag_ == 1) return true;

  if (!view_.RememberTicked()) {
    if (const std::optional<StepFailure> failure = ForgetSignIn(ctx_)) {
      // The file and its password stay: the box shows what is stored.
      SetRememberTickedMuted(true);
      ShowFailure(*failure);
      return false;
    }
    return true;
  }

  Text user = view_.UserName();
  TextWiper wipeUser(user);
  if (user.empty()) return RefuseToRemember(kEnterUserName);
  const SecretText password = view_.Password();
  if (password.Empty()) return RefuseToRemember(kEnterPassword);
  if (const std::optional<StepFailure> failure = RememberSignIn(ctx_, user, password)) {
    ShowFailure(*failure);  // the box stays ticked
    return false;
  }
  return true;
}

bool AnamenPresenter::RefuseToRemember(const Text& message) {
  messages_.ShowMessage(message);
  // Unticking runs this handler again, which deletes the file.
  SetRememberTicked(false);
  return true;
}

void AnamenPresenter::SetRememberTicked(bool ticked) {
  if (view_.RememberTicked() == ticked) return;
  view_.SetRememberTicked(ticked);
  chb_hatirlaClick();
}

void AnamenPresenter::SetRememberTickedMuted(bool ticked) {
  struct Mute {
    int& tag;
    explicit Mute(int& t) : tag(t) { tag = 1; }
    ~Mute() { tag = 0; }
    Mute(const Mute&) = delete;
    Mute& operator=(const Mute&) = delete;
  } mute(rememberTag_);
  SetRememberTicked(ticked);
}

// ---- The displays ------------------------------------------------------------------

void AnamenPresenter::EndWithWarning(const Text& message) {
  messages_.CaptionedBox(message, kBackOfficeCaption);
  ctx_.app.Terminate();
}

void AnamenPresenter::ShowFailure(const StepFailure& failure) {
  messages_.ErrorBox(WithClosingFullStop(failure.message));
}
