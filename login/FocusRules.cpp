/*
 * Computes each focus move from the arguments alone, keeping no state, so the caller passes the
 * current focus every time.
 */
#include "login/FocusRules.h"

std::optional<FocusMove> FocusMoveFor(std::uint16_t key, bool shiftHeld, Focusable focus, bool chromeChecked) {
  const bool onBrowser = focus == Focusable::rb_chrome || focus == Focusable::rb_mozilla;
  if (key == kVkTab) {
    const Focusable order[] = {Focusable::edit_kuladi, Focusable::edit_sifre, Focusable::chb_hatirla,
                               chromeChecked ? Focusable::rb_chrome : Focusable::rb_mozilla};
    constexpr int n = 4;
    // Stays -1 for Other and for the unchecked browser choice, which order leaves out.
    int at = -1;
    for (int i = 0; i < n; ++i)
      if (order[i] == focus) at = i;
    // Adding n - 1 steps back without a negative remainder: from 0, (0 + 3) % 4 = 3.
    const int next = at < 0 ? (shiftHeld ? n - 1 : 0) : (shiftHeld ? (at + n - 1) % n : (at + 1) % n);
    return FocusMove{order[next], false};
  }
  if (onBrowser && (key == kVkLeft || key == kVkRight || key == kVkUp || key == kVkDown)) {
    return FocusMove{focus == Focusable::rb_chrome ? Focusable::rb_mozilla : Focusable::rb_chrome, true};
  }
  return std::nullopt;
}
