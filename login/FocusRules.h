#pragma once
// The login window's keyboard and focus rules, free of Windows: the Win32
// window asks them where a key moves the focus and carries the move out.
#include <cstdint>
#include <optional>

inline constexpr std::uint16_t kVkTab = 9;
inline constexpr std::uint16_t kVkReturn = 13;
inline constexpr std::uint16_t kVkEscape = 27;
inline constexpr std::uint16_t kVkLeft = 37;
inline constexpr std::uint16_t kVkUp = 38;
inline constexpr std::uint16_t kVkRight = 39;
inline constexpr std::uint16_t kVkDown = 40;

// The controls that take the focus, as the keyboard rules see them; Other is
// anything else (the window itself, nothing).
enum class Focusable { edit_kuladi, edit_sifre, chb_hatirla, rb_chrome, rb_mozilla, Other };

// Where a key-down moves the focus once the window's and the control's
// handlers have left the key in place; checkBrowser: the new focus, a browser
// choice, becomes the checked one.
struct FocusMove {
  Focusable to;
  bool checkBrowser;
  bool operator==(const FocusMove&) const = default;
};

// Tab: along edit_kuladi, edit_sifre, chb_hatirla, the checked browser choice
// and round again (backwards with Shift); from outside the order to its first
// (or last) stop. The arrow keys on a browser choice move to the other one
// and check it. Every other key: nothing.
std::optional<FocusMove> FocusMoveFor(std::uint16_t key, bool shiftHeld, Focusable focus, bool chromeChecked);
