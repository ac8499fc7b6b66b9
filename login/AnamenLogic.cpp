#include "login/AnamenLogic.h"

#include "backoffice/BrowserLaunch.h"
#include "backoffice/SignIn.h"
#include "backoffice/StartupHandshake.h"
#include "backoffice/UpdateCheck.h"
#include "local/DataFolder.h"
#include "local/RememberedSignIn.h"
#include "local/Scrambler.h"
#include "platform/Application.h"
#include "shared/LoginView.h"

// A failure in one step leaves the later steps undone: the exception passes
// through to the general error display of the caller.
void TAnamenLogic::FormCreate() {
  PrepareDataFolder(ctx_);
  ctx_.state.DbReady = kNo;
  LoadRememberedSignIn(ctx_);
  btn_surucubulClick();
}

void TAnamenLogic::FormActivate() {
  ReseedFromClock(ctx_.random, ctx_.clock);
  const std::uint32_t requestNumber = ctx_.random.Below(123654);

  if (ctx_.view.RememberTicked()) ctx_.view.FocusCheckedBrowser();

  if (tag_ != 0) return;
  tag_ = 1;
  btn_surumkontrolClick();
  if (handedOff_ || ctx_.app.Terminated()) return;
  RunStartupHandshake(ctx_, requestNumber);
}

void TAnamenLogic::FormKeyDown(std::uint16_t& key) {
  if (key == kVkEscape) ctx_.view.Close();
}

void TAnamenLogic::FormKeyPress(char& key) {
  if (key == '\r') {
    key = 0;
    ctx_.view.PostTab();
  }
}

void TAnamenLogic::rb_chromeKeyDown(std::uint16_t& key) {
  if (key == kVkReturn) btn_girisClick();
}

void TAnamenLogic::btn_girisClick() { ::btn_girisClick(ctx_); }
void TAnamenLogic::chb_hatirlaClick() { ::chb_hatirlaClick(ctx_); }
void TAnamenLogic::btn_surucubulClick() { ::btn_surucubulClick(ctx_); }
void TAnamenLogic::btn_surumkontrolClick() { handedOff_ = ::btn_surumkontrolClick(ctx_); }
