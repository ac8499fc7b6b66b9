#pragma once
// The login window's presenter: its handlers run the steps of local/ and
// backoffice/ with values read from the window, and map what each step hands
// back onto the window: which message with which text, the wait cursor, the
// tick of chb_hatirla, the focus, the start of the updater or the browser,
// the end. The Win32 window forwards its events here, each under the general
// error display.
#include <cstdint>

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
  void FormKeyPress(char& key);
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
  int RememberTag() const { return rememberTag_; }

 private:
  bool LoadRememberedSignIn();
  // The work of chb_hatirlaClick; false when the remember-me file could not
  // be written or deleted (shown in the general error display).
  bool UpdateRememberedSignIn();
  // Says what is missing, then unticks the box (its handler forgets the file).
  bool RefuseToRemember(const Text& message);
  // A change of the box's tick runs its click handler, as the user's does.
  void SetRememberTicked(bool ticked);
  // Ticks or unticks the box with its handler muted by the box's Tag.
  void SetRememberTickedMuted(bool ticked);
  void EndWithWarning(const Text& message);
  void ShowFailure(const StepFailure& failure);

  LauncherContext& ctx_;
  ILoginView& view_;
  IMessages& messages_;
  int tag_ = 0;          // the window's Tag: the first-activation mark
  int rememberTag_ = 0;  // the Tag of chb_hatirla: 1 mutes its click handler
  bool activationRaised_ = false;
  bool handedOff_ = false;
};
