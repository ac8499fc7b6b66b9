// The login window's keyboard and focus: key preview in front of the
// controls, and the focus moves that the portable rules decide.
#include <optional>
#include <string>

#include "ui/Anamen.h"

bool TForm_anamen::PreviewKey(MSG& msg) {
  if (!IsOurs(msg.hwnd)) return false;
  switch (msg.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      return PreviewKeyDown(msg);
    case WM_CHAR:
    case WM_SYSCHAR:
      return PreviewCharacter(msg);
    default:
      return false;
  }
}

// FormKeyDown, then the browser choice's own handler, then what the key does
// to the focus.
bool TForm_anamen::PreviewKeyDown(MSG& msg) {
  const bool onBrowser = msg.hwnd == rb_chrome || msg.hwnd == rb_mozilla;
  auto key = static_cast<std::uint16_t>(msg.wParam);
  Guarded([&] { presenter_->FormKeyDown(key); });
  if (key != 0 && onBrowser && !application_.Terminated()) Guarded([&] { presenter_->rb_chromeKeyDown(key); });
  if (key == 0 || application_.Terminated()) return true;
  if (msg.message == WM_KEYDOWN) {
    const auto move = FocusMoveFor(key, GetKeyState(VK_SHIFT) < 0, FocusableOf(GetFocus()), ChromeChecked());
    if (move) {
      CarryOut(*move);
      return true;
    }
  }
  msg.wParam = key;
  return false;
}

// FormKeyPress sees the character in the code page; one it sets to 0 never
// reaches the control. Enter's move to the next control is made at once.
bool TForm_anamen::PreviewCharacter(MSG& msg) {
  const std::u16string unit(1, static_cast<char16_t>(msg.wParam));
  const Text byte = Utf16ToCp1254(unit);
  // A character outside the code page goes to the control untouched.
  if (byte.size() != 1 || Cp1254ToUtf16(byte) != unit) return false;
  char key = byte[0];
  std::optional<FocusMove> move;
  Guarded([&] { move = presenter_->FormKeyPress(key, FocusableOf(GetFocus())); });
  if (move && !application_.Terminated()) CarryOut(*move);
  if (key == 0) return true;
  if (key != byte[0]) msg.wParam = Cp1254ToUtf16(Text(1, key))[0];
  return false;
}

void TForm_anamen::CarryOut(const FocusMove& move) {
  HWND target = ControlOf(move.to);
  if (move.checkBrowser) CheckBrowser(target);
  SetFocus(target);
  if (target == edit_kuladi || target == edit_sifre) SendMessageW(target, EM_SETSEL, 0, -1);
}

Focusable TForm_anamen::FocusableOf(HWND control) const {
  if (control == edit_kuladi) return Focusable::edit_kuladi;
  if (control == edit_sifre) return Focusable::edit_sifre;
  if (control == chb_hatirla) return Focusable::chb_hatirla;
  if (control == rb_chrome) return Focusable::rb_chrome;
  if (control == rb_mozilla) return Focusable::rb_mozilla;
  return Focusable::Other;
}

HWND TForm_anamen::ControlOf(Focusable focusable) const {
  switch (focusable) {
    case Focusable::edit_kuladi: return edit_kuladi;
    case Focusable::edit_sifre: return edit_sifre;
    case Focusable::chb_hatirla: return chb_hatirla;
    case Focusable::rb_chrome: return rb_chrome;
    case Focusable::rb_mozilla: return rb_mozilla;
    case Focusable::Other: break;
  }
  return hwnd_;
}

void TForm_anamen::CheckBrowser(HWND radio) {
  for (HWND h : {rb_chrome, rb_mozilla}) {
    SendMessageW(h, BM_SETCHECK, h == radio ? BST_CHECKED : BST_UNCHECKED, 0);
    // Only the checked one is a tab stop.
    const LONG style = GetWindowLongW(h, GWL_STYLE);
    SetWindowLongW(h, GWL_STYLE, h == radio ? (style | WS_TABSTOP) : (style & ~WS_TABSTOP));
  }
}

// Where the focus goes back to when the window is activated or focused.
HWND TForm_anamen::FocusTarget() const { return lastFocus_ && IsWindow(lastFocus_) ? lastFocus_ : edit_kuladi; }

void TForm_anamen::FocusCheckedBrowser() {
  HWND target = ChromeChecked() ? rb_chrome : rb_mozilla;
  SetFocus(target);
  lastFocus_ = target;
}

