#pragma once
// What the login window offers to its presenter: the controls' contents and
// the few things the presenter has the window do. The window calls nothing
// back from here: a change of the box's tick made through SetRememberTicked
// runs no handler (the presenter's own changes are muted by the box's Tag).
#include <cstdint>

#include "base/Secret.h"
#include "base/Texts.h"

class ILoginView {
 public:
  virtual ~ILoginView() = default;
  virtual Text UserName() const = 0;  // edit_kuladi
  virtual void SetUserName(const Text& text) = 0;
  virtual SecretText Password() const = 0;  // edit_sifre
  virtual void SetPassword(const SecretText& text) = 0;
  virtual bool RememberTicked() const = 0;  // chb_hatirla
  virtual void SetRememberTicked(bool ticked) = 0;
  virtual bool ChromeChecked() const = 0;   // rb_chrome
  virtual bool MozillaChecked() const = 0;  // rb_mozilla
  // Moves the focus to the checked browser choice.
  virtual void FocusCheckedBrowser() = 0;
  // Closes the window; the program ends.
  virtual void Close() = 0;
  // Shows the wait cursor while a blocking call runs.
  virtual void SetBusy(bool busy) = 0;
  // The owner of what the shell starts.
  virtual std::uintptr_t Handle() const = 0;
};

// The wait cursor while a blocking step runs, also when it fails.
class BusyCursor {
 public:
  explicit BusyCursor(ILoginView& view) : view_(view) { view_.SetBusy(true); }
  ~BusyCursor() { view_.SetBusy(false); }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;

 private:
  ILoginView& view_;
};
