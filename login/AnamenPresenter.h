#pragma once
// The login window's presenter: its handlers run the steps of local/ and
// backoffice/ with values read from the window, and map what each step hands
// back onto the window: which message with which text, the wait cursor, the
// tick of chb_hatirla, the focus, the start of the updater or the browser,
// the end. The Win32 window forwards its events here, each under the general
// error display.
#include <cstdint>
#include <optional>

#include "login/FocusRules.h"
#include "login/LoginView.h"
#include "context/Context.h"
#include "context/Outcome.h"

class IMessages;

class AnamenPresenter {
 public:
  AnamenPresenter(LauncherContext& ctx, ILoginView& view, IMessages& messages)
      : ctx_(ctx), view_(view), messages_(messages) {}

  void FormCreate();
  // Every activation of the window; true when it raises the activation event
  // (FormActivate): at the first activation only. Later activations, after a
  // message window or a switch to another program, raise nothing.
  bool WindowActivated();
  void FormActivate();
  void FormKeyDown(std::uint16_t& key);
  // Enter: the character is swallowed and the focus moves on from focus, as
  // a Tab would move it; the window carries the move out.
  std::optional<FocusMove> FormKeyPress(char& key, Focusable focus);
  void rb_chromeKeyDown(std::uint16_t& key);

  // Click handlers of the buttons and the check box. chb_hatirlaClick runs
  // after the box's new state is in place, as for every change of it.
  void btn_girisClick();
  void chb_hatirlaClick();
  void btn_surucubulClick();
  void btn_surumkontrolClick();
  // On "OK": starts the checked browser on the portal's session page and
  // ends, or says why not and the window stays.
  void LaunchBrowser();

  int Tag() const { return tag_; }

 private:
  void LoadRememberedSignIn();
  // The work of chb_hatirlaClick, one decision from the tick and the two
  // fields: remember, forget, or say what is missing, untick and forget.
  // False only when the save failed (shown in the general error display).
  bool UpdateRememberedSignIn();
  // Deletes what is stored; a failure is shown, the box left as it is.
  void Forget();
  bool RefuseToRemember(const Text& message);
  // Ticks or unticks the box with its handler muted by the box's Tag.
  void SetRememberTickedMuted(bool ticked);
  void EndWithWarning(const Text& message);
  void ShowFailure(const StepFailure& failure);

  LauncherContext& ctx_;
  ILoginView& view_;
  IMessages& messages_;
  // Two first-activation marks for two rules. activationRaised_ is the
  // framework's: Win32 activates the window again after every message window
  // and every switch back, the activation event comes only once, and the
  // window must know at WM_ACTIVATE, before the posted FormActivate has set
  // Tag. tag_ is the handler's own, written for repeated activations.
  int tag_ = 0;          // the window's Tag: the first-activation mark
  int rememberTag_ = 0;  // the Tag of chb_hatirla: 1 mutes its click handler
  bool activationRaised_ = false;
  bool handedOff_ = false;
};
