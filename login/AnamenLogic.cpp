/*
 * Runs the login window's startup steps in order and decides what its keys do. FormCreate prepares
 * the state, then the first activation checks for an update and, unless that hands off or ends the
 * program, runs the handshake. Platform work goes through the shared context, and the focus rule
 * is a pure function that returns a move for the window to carry out.
 */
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
  // Must come first: it sets DataDir, from which the path of the remember-me file is built.
  PrepareDataFolder(ctx_);
  ctx_.state.DbReady = kNo;
  LoadRememberedSignIn(ctx_);
  btn_surucubulClick();
}

bool TAnamenLogic::WindowActivated() {
  if (activationRaised_) return false;
  activationRaised_ = true;
  return true;
}

void TAnamenLogic::FormActivate() {
  ReseedFromClock(ctx_.random, ctx_.clock);
  const std::uint32_t requestNumber = ctx_.random.Below(123654);

  if (ctx_.view.RememberTicked()) ctx_.view.FocusCheckedBrowser();

  // The tag is set before the update check, so a repeated call still reseeds and moves the focus
  // but starts no second check or handshake.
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

// The leading :: reaches the free function; without it the name would find this member, which
// takes no argument.
void TAnamenLogic::btn_girisClick() { ::btn_girisClick(ctx_); }
void TAnamenLogic::chb_hatirlaClick() { ::chb_hatirlaClick(ctx_); }
void TAnamenLogic::btn_surucubulClick() { ::btn_surucubulClick(ctx_); }
void TAnamenLogic::btn_surumkontrolClick() { handedOff_ = ::btn_surumkontrolClick(ctx_); }

std::optional<TFocusMove> FocusMoveFor(std::uint16_t key, bool shiftHeld, bool postedByEnter, TFocusable focus,
                                       bool chromeChecked) {
  const bool onBrowser = focus == TFocusable::rb_chrome || focus == TFocusable::rb_mozilla;
  if (key == kVkTab) {
    const TFocusable order[] = {TFocusable::edit_kuladi, TFocusable::edit_sifre, TFocusable::chb_hatirla,
                                chromeChecked ? TFocusable::rb_chrome : TFocusable::rb_mozilla};
    constexpr int n = 4;
    const bool backwards = shiftHeld && !postedByEnter;
    // Stays -1 when the focus is outside the order, as on the browser choice that is not checked;
    // Tab then goes to the first stop, Shift+Tab to the last.
    int at = -1;
    for (int i = 0; i < n; ++i)
      if (order[i] == focus) at = i;
    // Adding n - 1 steps back without going negative: Shift+Tab from edit_kuladi gives (0 + 3) % 4
    // = 3, the checked browser, and Tab from there gives (3 + 1) % 4 = 0.
    const int next = at < 0 ? (backwards ? n - 1 : 0) : (backwards ? (at + n - 1) % n : (at + 1) % n);
    return TFocusMove{order[next], false};
  }
  if (onBrowser && (key == kVkLeft || key == kVkRight || key == kVkUp || key == kVkDown)) {
    return TFocusMove{focus == TFocusable::rb_chrome ? TFocusable::rb_mozilla : TFocusable::rb_chrome, true};
  }
  return std::nullopt;
}
