#pragma once
// The login window's own handlers, free of Windows: the order of the startup
// steps, the first-activation mark and the keyboard and focus rules. The
// Win32 window forwards its events here, each under the general error
// display, and carries out the moves these rules decide.
#include <cstdint>
#include <optional>

#include "shared/Context.h"

class TAnamenLogic {
 public:
  explicit TAnamenLogic(LauncherContext& ctx) : ctx_(ctx) {}

  void FormCreate();
  // Every activation of the window; true when it raises the activation event
  // (FormActivate): at the first activation only. Later activations, after a
  // message window or a switch to another program, raise nothing.
  bool WindowActivated();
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
  bool activationRaised_ = false;
  bool handedOff_ = false;
};

inline constexpr std::uint16_t kVkTab = 9;
inline constexpr std::uint16_t kVkReturn = 13;
inline constexpr std::uint16_t kVkEscape = 27;
inline constexpr std::uint16_t kVkLeft = 37;
inline constexpr std::uint16_t kVkUp = 38;
inline constexpr std::uint16_t kVkRight = 39;
inline constexpr std::uint16_t kVkDown = 40;

// The controls that take the focus, as the keyboard rules see them; Other is
// anything else (the window itself, nothing).
enum class TFocusable { edit_kuladi, edit_sifre, chb_hatirla, rb_chrome, rb_mozilla, Other };

// Where a key-down moves the focus once the window's and the control's
// handlers have left the key in place; checkBrowser: the new focus, a browser
// choice, becomes the checked one.
struct TFocusMove {
  TFocusable to;
  bool checkBrowser;
  bool operator==(const TFocusMove&) const = default;
};

// Tab: along edit_kuladi, edit_sifre, chb_hatirla, the checked browser choice
// and round again (backwards with Shift); from outside the order to its first
// (or last) stop. The Tab that Enter posts always goes forwards: the handlers
// look at the key alone. The arrow keys on a browser choice move to the other
// one and check it. Every other key: nothing.
std::optional<TFocusMove> FocusMoveFor(std::uint16_t key, bool shiftHeld, bool postedByEnter, TFocusable focus,
                                       bool chromeChecked);
