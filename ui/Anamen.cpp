// The login window's procedures: each message goes to its On... handler, and
// the handlers forward to the presenter. Also what the window offers to the
// presenter (ILoginView).
#include "ui/Anamen.h"

#include <commctrl.h>

#include <algorithm>
#include <string>

#include "base/Wipe.h"

namespace {

constexpr UINT kFirstActivation = WM_APP + 1;
constexpr UINT kHandOnActivation = WM_APP + 2;

// The room made in the password box's buffers at creation: a password and a
// filler as long as the longest one typed fit in it, so that the filler
// never makes the box move its text to a larger block.
constexpr int kPasswordRoom = 256;

}  // namespace

// The application window's button first, then the form, which takes the
// activation.
void TForm_anamen::Show() {
  ShowWindow(applicationWindow_, SW_SHOWNA);
  ShowWindow(hwnd_, SW_SHOW);
}

// ---- Window procedures ------------------------------------------------------

// The application window carries the task bar button: activating it (from
// the task bar) hands the activation on to the form or the box it shows.
LRESULT TForm_anamen::ApplicationMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ACTIVATE:
      // Restored from the task bar, the application window counts as its
      // own last active window and the form is shown again only after
      // this: the activation is handed on once the restore is done.
      if (LOWORD(wParam) != WA_INACTIVE) PostMessageW(hwnd, kHandOnActivation, 0, 0);
      return 0;
    case kHandOnActivation:
      if (GetActiveWindow() == hwnd) {
        // To the window the user was in: a box of the form's, else the form.
        HWND to = GetLastActivePopup(hwnd);
        if (to == hwnd || !to || !IsWindowVisible(to)) to = hwnd_;
        if (to && !IsWindowEnabled(to)) to = GetLastActivePopup(to);
        if (to && to != hwnd && IsWindowVisible(to)) SetActiveWindow(to);
      }
      return 0;
    case WM_CLOSE:  // the task bar button's Close
      OnClose();
      return 0;
    case WM_NCDESTROY:
      applicationWindow_ = nullptr;
      break;
    default:
      break;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// The sign-in button's click target: it paints its part of the scene and
// takes the click; it never takes the focus.
LRESULT TForm_anamen::GirisMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      PaintScene(hwnd);
      return 0;
    case WM_LBUTTONDOWN:
      OnGirisButtonDown();
      return 0;
    case WM_LBUTTONUP:
      OnGirisButtonUp(lParam);
      return 0;
    case WM_CAPTURECHANGED:
      girisPressed_ = false;
      return 0;
    case WM_NCDESTROY:
      btn_giris = nullptr;
      break;
    default:
      break;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// The radio buttons keep their accessible name as window text but draw no
// caption: their own painting asks for the text from this thread and gets
// nothing, while a reader in another process (InSendMessage) gets the name.
// Their focus mark lies on their label picture, painted with the scene.
LRESULT CALLBACK TForm_anamen::RadioProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                         DWORD_PTR self) {
  if ((message == WM_GETTEXT || message == WM_GETTEXTLENGTH) && !InSendMessage()) {
    if (message == WM_GETTEXT && wParam > 0) reinterpret_cast<wchar_t*>(lParam)[0] = L'\0';
    return 0;
  }
  const LRESULT result = DefSubclassProc(hwnd, message, wParam, lParam);
  if (message == WM_SETFOCUS || message == WM_KILLFOCUS || message == WM_UPDATEUISTATE)
    reinterpret_cast<TForm_anamen*>(self)->RepaintFocusMark(hwnd);
  return result;
}

LRESULT TForm_anamen::FormMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ACTIVATE:
      OnActivate(wParam);
      return 0;
    case kFirstActivation:
      OnFirstActivation();
      return 0;
    case WM_SETFOCUS:
      OnSetFocus();
      return 0;
    case WM_COMMAND:
      if (OnCommand(wParam, lParam)) return 0;
      break;
    case WM_CTLCOLORSTATIC: {
      HWND control = reinterpret_cast<HWND>(lParam);
      if (control == chb_hatirla || control == rb_chrome || control == rb_mozilla)
        return reinterpret_cast<LRESULT>(OnCtlColorStatic(reinterpret_cast<HDC>(wParam), control));
      break;
    }
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      PaintScene(hwnd);
      return 0;
    case WM_GETOBJECT:
      if (const LRESULT answer = readers_.AnswerForForm(hwnd, wParam, lParam)) return answer;
      break;
    case WM_SIZE:
      OnSize(wParam, lParam);
      return 0;
    case WM_SETCURSOR:
      if (OnSetCursor()) return TRUE;
      break;
    case WM_SYSCOMMAND:
      if (OnSysCommand(wParam)) return 0;
      break;
    case WM_CLOSE:
      OnClose();
      return 0;
    default:
      break;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// ---- Handlers ---------------------------------------------------------------

// The focus goes back to the control that had it; the portable handlers
// decide whether this activation raises the activation event.
void TForm_anamen::OnActivate(WPARAM wParam) {
  if (LOWORD(wParam) == WA_INACTIVE) {
    HWND focus = GetFocus();
    if (focus && IsChild(hwnd_, focus)) lastFocus_ = focus;
    return;
  }
  if (!IsIconic(hwnd_)) SetFocus(FocusTarget());
  // Raised once the activation itself is over, so that the window is drawn
  // before the first activation's work blocks it.
  if (presenter_->WindowActivated()) PostMessageW(hwnd_, kFirstActivation, 0, 0);
}

void TForm_anamen::OnFirstActivation() {
  UpdateWindow(hwnd_);
  Guarded([&] { presenter_->FormActivate(); });
}

void TForm_anamen::OnSetFocus() { SetFocus(FocusTarget()); }

bool TForm_anamen::OnCommand(WPARAM wParam, LPARAM lParam) {
  HWND control = reinterpret_cast<HWND>(lParam);
  if (control == edit_sifre && HIWORD(wParam) == EN_CHANGE) {
    if (overwriting_) return true;
    const int length = GetWindowTextLengthW(edit_sifre);
    longestPassword_ = std::max(longestPassword_, length);
    // A password deleted from the box would stay in its buffers.
    if (length == 0) OverwritePasswordLeftovers(LeftoverSpan());
    return true;
  }
  if (HIWORD(wParam) != BN_CLICKED) return false;
  if (control == chb_hatirla) {
    // The click changes the tick; the handler runs once the new state is in
    // place.
    SetRememberTicked(!RememberTicked());
    Guarded([&] { presenter_->chb_hatirlaClick(); });
    return true;
  }
  if (control == rb_chrome || control == rb_mozilla) {
    CheckBrowser(control);
    return true;
  }
  return false;
}

// ---- The painted scene -------------------------------------------------------

namespace {

RECT RectOf(HWND child, HWND parent) {
  RECT r;
  GetWindowRect(child, &r);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

}  // namespace

// The form paints the whole scene but what its child windows cover; the
// sign-in button's window paints its own part of it.
void TForm_anamen::PaintScene(HWND window) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  {
    ScopedSavedDc saved(dc);
    if (window != hwnd_) {
      const RECT r = RectOf(window, hwnd_);
      SetViewportOrgEx(dc, -r.left, -r.top, nullptr);
    }
    scene_.Paint(dc, FocusMark());
  }
  EndPaint(window, &ps);
}

// The browser picture whose radio button has the focus, while focus cues show.
const Painted* TForm_anamen::FocusMark() const {
  static constexpr Painted kImage2 = Painted::Image2, kImage3 = Painted::Image3;
  if (SendMessageW(hwnd_, WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS) return nullptr;
  HWND focus = GetFocus();
  return focus == rb_chrome ? &kImage2 : focus == rb_mozilla ? &kImage3 : nullptr;
}

// A radio button's focus moved, or the cues were shown: its label is painted again.
void TForm_anamen::RepaintFocusMark(HWND radio) {
  if (radio != rb_chrome && radio != rb_mozilla) return;
  // Painted once the focus has settled: during WM_KILLFOCUS it has not yet.
  const RECT r = scene_.PlaceOf(radio == rb_chrome ? Painted::Image2 : Painted::Image3);
  InvalidateRect(hwnd_, &r, FALSE);
}

void TForm_anamen::PrepareBehind() {
  scene_.PrepareBehind(hwnd_, {RectOf(chb_hatirla, hwnd_), RectOf(rb_chrome, hwnd_), RectOf(rb_mozilla, hwnd_)});
}

HBRUSH TForm_anamen::OnCtlColorStatic(HDC dc, HWND control) {
  // Transparent: the picture behind the control shows through.
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  SetBrushOrgEx(dc, 0, 0, nullptr);
  return scene_.Behind(control == chb_hatirla ? 0 : control == rb_chrome ? 1 : 2);
}

// Only Image1 follows the client area; every other control stays put.
void TForm_anamen::OnSize(WPARAM wParam, LPARAM lParam) {
  if (wParam == SIZE_MINIMIZED || !chb_hatirla) return;
  // The first showing reports the size the scene was made for.
  const RECT now = scene_.PlaceOf(Painted::Image1);
  if (now.right == LOWORD(lParam) && now.bottom == HIWORD(lParam)) return;
  scene_.SetClientSize({LOWORD(lParam), HIWORD(lParam)});
  PrepareBehind();
  RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_ERASE);
}

bool TForm_anamen::OnSetCursor() {
  if (!busy_) return false;
  SetCursor(waitCursor_);
  return true;
}

// The form minimises with its application: the owned form goes with it and
// comes back when the task bar button restores the application window.
bool TForm_anamen::OnSysCommand(WPARAM wParam) {
  if ((wParam & 0xFFF0) != SC_MINIMIZE || !applicationWindow_) return false;
  ShowWindow(applicationWindow_, SW_MINIMIZE);
  return true;
}

// Esc, the close box, Alt+F4: the program ends, nothing asked, nothing stored.
void TForm_anamen::OnClose() { application_.Terminate(); }

void TForm_anamen::OnGirisButtonDown() {
  girisPressed_ = true;
  SetCapture(btn_giris);
}

// A click: pressed and released over the button.
void TForm_anamen::OnGirisButtonUp(LPARAM lParam) {
  if (!girisPressed_) return;
  girisPressed_ = false;
  ReleaseCapture();
  RECT r;
  GetClientRect(btn_giris, &r);
  const POINT p{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  if (PtInRect(&r, p)) Guarded([&] { presenter_->btn_girisClick(); });
}

// ---- The view the presenter sees ----------------------------------------------

namespace {

Text TextOf(HWND edit) {
  const int n = GetWindowTextLengthW(edit);
  std::wstring text(n + 1, L'\0');
  text.resize(GetWindowTextW(edit, text.data(), n + 1));
  Text result = FromWide(text);
  WipeText(text);
  return result;
}

}  // namespace

Text TForm_anamen::UserName() const { return TextOf(edit_kuladi); }

void TForm_anamen::SetUserName(const Text& text) { SetWindowTextW(edit_kuladi, ToWide(text).c_str()); }

// The password is read for each try: what the box's buffers hold of
// earlier texts goes then, so that no deleted password outlives the try.
SecretText TForm_anamen::Password() const {
  static_assert(sizeof(wchar_t) == sizeof(char16_t));
  const int n = GetWindowTextLengthW(edit_sifre);
  WipingString<wchar_t> typed(n + 1, L'\0');
  TextWiper wipeTyped(typed);  // its inline buffer too, which no allocator frees
  typed.resize(GetWindowTextW(edit_sifre, typed.data(), n + 1));
  const SecretText16 wide(std::u16string_view(reinterpret_cast<const char16_t*>(typed.data()), typed.size()));
  OverwritePasswordLeftovers(LeftoverSpan());
  return Utf16ToCp1254(wide);
}

// Set into the box while it is empty, at creation.
void TForm_anamen::SetPassword(const SecretText& text) {
  static_assert(sizeof(wchar_t) == sizeof(char16_t));
  const SecretText16 wide = Cp1254ToUtf16(text);
  SetWindowTextW(edit_sifre, reinterpret_cast<const wchar_t*>(wide.Data()));
  OverwritePasswordLeftovers(LeftoverSpan());
}

void TForm_anamen::ReservePasswordBuffers() { OverwritePasswordLeftovers(kPasswordRoom); }

// A text longer than that is no password; overwriting all of it would only
// make each try slower.
int TForm_anamen::LeftoverSpan() const { return std::min(longestPassword_, kPasswordRoom / 2); }

// Wine's edit control leaves a deleted text in its buffers: emptying the box
// or its undo buffer writes one zero over the first character and no more.
// So a filler as long as the longest text goes in after the box's text and
// out again as an edit that can be undone: past the text, the text buffer
// then holds filler, and so does the undo buffer, which is then emptied.
// The box's own text is neither moved nor copied.
void TForm_anamen::OverwritePasswordLeftovers(int span) const {
  if (span <= 0) return;
  const LRESULT length = SendMessageW(edit_sifre, WM_GETTEXTLENGTH, 0, 0);
  DWORD start = 0, end = 0;
  SendMessageW(edit_sifre, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  const std::wstring filler(static_cast<std::size_t>(span), L'*');
  overwriting_ = true;
  SendMessageW(edit_sifre, EM_SETSEL, length, length);
  SendMessageW(edit_sifre, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(filler.c_str()));
  SendMessageW(edit_sifre, EM_SETSEL, length, length + span);
  SendMessageW(edit_sifre, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L""));
  SendMessageW(edit_sifre, EM_EMPTYUNDOBUFFER, 0, 0);
  SendMessageW(edit_sifre, EM_SETSEL, start, end);
  overwriting_ = false;
}

bool TForm_anamen::RememberTicked() const { return SendMessageW(chb_hatirla, BM_GETCHECK, 0, 0) == BST_CHECKED; }

void TForm_anamen::SetRememberTicked(bool ticked) {
  SendMessageW(chb_hatirla, BM_SETCHECK, ticked ? BST_CHECKED : BST_UNCHECKED, 0);
}

bool TForm_anamen::ChromeChecked() const { return SendMessageW(rb_chrome, BM_GETCHECK, 0, 0) == BST_CHECKED; }
bool TForm_anamen::MozillaChecked() const { return SendMessageW(rb_mozilla, BM_GETCHECK, 0, 0) == BST_CHECKED; }

void TForm_anamen::Close() { SendMessageW(hwnd_, WM_CLOSE, 0, 0); }

void TForm_anamen::SetBusy(bool busy) {
  if (!waitCursor_) {
    waitCursor_ = LoadCursorW(nullptr, IDC_WAIT);
    arrowCursor_ = LoadCursorW(nullptr, IDC_ARROW);
  }
  busy_ = busy;
  SetCursor(busy ? waitCursor_ : arrowCursor_);
}
