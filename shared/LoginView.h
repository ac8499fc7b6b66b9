#pragma once
// What the login window offers to the steps that run from its events.
#include <cstdint>

#include "base/Texts.h"

class ILoginView {
 public:
  virtual ~ILoginView() = default;
  virtual Text UserName() const = 0;  // edit_kuladi
  virtual void SetUserName(const Text& text) = 0;
  virtual Text Password() const = 0;  // edit_sifre
  virtual void SetPassword(const Text& text) = 0;
  // chb_hatirla. Changing the ticked state runs chb_hatirlaClick at once,
  // after the new state is in place; setting the same state runs nothing.
  virtual bool RememberTicked() const = 0;
  virtual void SetRememberTicked(bool ticked) = 0;
  virtual int RememberTag() const = 0;
  virtual void SetRememberTag(int tag) = 0;
  virtual bool ChromeChecked() const = 0;   // rb_chrome
  virtual bool MozillaChecked() const = 0;  // rb_mozilla
  // Moves the focus to the checked browser choice.
  virtual void FocusCheckedBrowser() = 0;
  // Posts a Tab key-down to the window: handled when the loop takes it.
  virtual void PostTab() = 0;
  // Closes the window; the program ends.
  virtual void Close() = 0;
  // Shows the wait cursor while a blocking call runs.
  virtual void SetBusy(bool busy) = 0;
  virtual std::uintptr_t Handle() const = 0;
};

// The wait cursor while a blocking call runs, also when it fails.
class BusyCursor {
 public:
  explicit BusyCursor(ILoginView& view) : view_(view) { view_.SetBusy(true); }
  ~BusyCursor() { view_.SetBusy(false); }
  BusyCursor(const BusyCursor&) = delete;
  BusyCursor& operator=(const BusyCursor&) = delete;

 private:
  ILoginView& view_;
};
