#pragma once
// The login window's own handlers, free of Windows: the order of the startup
// steps, the first-activation mark and the keyboard rules. The Win32 window
// forwards its events here, each under the general error display.
#include <cstdint>

#include "shared/Context.h"

class TAnamenLogic {
 public:
  explicit TAnamenLogic(LauncherContext& ctx) : ctx_(ctx) {}

  void FormCreate();
  void FormActivate();
  void FormKeyDown(std::uint16_t& key);
  void FormKeyPress(char& key);
  void rb_chromeKeyDown(std::uint16_t& key);

  // Click handlers of the buttons and the check box.
  void btn_girisClick();
  void chb_hatirlaClick();
  void btn_surucubulClick();
  void btn_surumkontrolClick();

  int Tag() const { return tag_; }
  LauncherContext& Context() { return ctx_; }

 private:
  LauncherContext& ctx_;
  int tag_ = 0;  // the first-activation mark
  bool handedOff_ = false;
};

inline constexpr std::uint16_t kVkReturn = 13;
inline constexpr std::uint16_t kVkEscape = 27;
