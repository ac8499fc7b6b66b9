// The login window's procedures: each message goes to its On... handler, and
// the handlers forward to the presenter. Also what the window offers to the
// presenter (ILoginView).
#include "ui/Anamen.h"

#include <commctrl.h>

#include <string>

#include "base/Wipe.h"

namespace {

constexpr UINT kFirstActivation = WM_APP + 1;
constexpr UINT kHandOnActivation = WM_APP + 2;

template <class Window>
Window* Attached(HWND hwnd, UINT message, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<Window*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    return self;
  }
  return reinterpret_cast<Window*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

}  // namespace

void TForm_anamen::Run() {
  // The application window's button first, then the form, which takes the
  // activation.
  ShowWindow(applicationWindow_, SW_SHOWNA);
  ShowWindow(hwnd_, SW_SHOW);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (PreviewKey(msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

// ---- Window procedures ------------------------------------------------------

LRESULT CALLBACK TForm_anamen::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  TForm_anamen* self = Attached<TForm_anamen>(hwnd, message, lParam);
  if (message == WM_NCCREATE && self) self->hwnd_ = hwnd;
  if (!self) return DefWindowProcW(hwnd, message, wParam, lParam);
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    self->hwnd_ = nullptr;
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }
  return self->HandleMessage(message, wParam, lParam);
}

// The application window carries the task bar button: activating it (from
// the task bar) hands the activation on to the form or the box it shows.
LRESULT CALLBACK TForm_anamen::ApplicationProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  TForm_anamen* self = Attached<TForm_anamen>(hwnd, message, lParam);
  if (self) {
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
          if (to == hwnd || !to || !IsWindowVisible(to)) to = self->hwnd_;
          if (to && !IsWindowEnabled(to)) to = GetLastActivePopup(to);
          if (to && to != hwnd && IsWindowVisible(to)) SetActiveWindow(to);
        }
        return 0;
      case WM_CLOSE:  // the task bar button's Close
        self->OnClose();
        return 0;
      case WM_NCDESTROY:
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        self->applicationWindow_ = nullptr;
        break;
      default:
        break;
    }
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

LRESULT CALLBACK TForm_anamen::GraphicProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<TForm_anamen*>(GetWindowLongPtrW(GetParent(hwnd), GWLP_USERDATA));
  if (!self) return message == WM_ERASEBKGND ? 1 : DefWindowProcW(hwnd, message, wParam, lParam);
  return self->HandleGraphicMessage(hwnd, message, wParam, lParam);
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

LRESULT TForm_anamen::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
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
      OnPaint(hwnd_);
      return 0;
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
  return DefWindowProcW(hwnd_, message, wParam, lParam);
}

LRESULT TForm_anamen::HandleGraphicMessage(HWND graphic, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT:
      OnPaint(graphic);
      return 0;
    case WM_LBUTTONDOWN:
      if (graphic == btn_giris) OnGirisButtonDown();
      return 0;
    case WM_LBUTTONUP:
      if (graphic == btn_giris) OnGirisButtonUp(lParam);
      return 0;
    case WM_CAPTURECHANGED:
      girisPressed_ = false;
      return 0;
    default:
      return DefWindowProcW(graphic, message, wParam, lParam);
  }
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
    // A password deleted from the box would stay in its undo buffer.
    if (GetWindowTextLengthW(edit_sifre) == 0) ForgetPasswordEdits();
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

void TForm_anamen::OnPaint(HWND window) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(window, &ps);
  PaintFromScene(window, dc, ps.rcPaint);
  EndPaint(window, &ps);
  // The first showing draws the whole scene at once.
  if (window == hwnd_ && !scenePainted_) {
    scenePainted_ = true;
    PaintWaitingGraphics();
  }
}

// Only Image1 follows the client area; every other control stays put.
void TForm_anamen::OnSize(WPARAM wParam, LPARAM lParam) {
  if (wParam == SIZE_MINIMIZED || !Image1) return;
  // The first showing reports the size the scene was made for.
  RECT now;
  GetClientRect(Image1, &now);
  if (now.right == LOWORD(lParam) && now.bottom == HIWORD(lParam)) return;
  SetWindowPos(Image1, nullptr, 0, 0, LOWORD(lParam), HIWORD(lParam), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  RenderScene();
  RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_ERASE);
}

bool TForm_anamen::OnSetCursor() {
  if (!busy_) return false;
  SetCursor(LoadCursorW(nullptr, IDC_WAIT));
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

// The password is read for each try: what the box's undo buffer holds of
// earlier texts goes then, so that no deleted password outlives the try.
SecretText TForm_anamen::Password() const {
  Text typed = TextOf(edit_sifre);
  SecretText password(typed);
  WipeText(typed);
  ForgetPasswordEdits();
  return password;
}

void TForm_anamen::SetPassword(const SecretText& text) {
  static_assert(sizeof(wchar_t) == sizeof(char16_t));
  const SecretText16 wide = Cp1254ToUtf16(text);
  SetWindowTextW(edit_sifre, reinterpret_cast<const wchar_t*>(wide.Data()));
  ForgetPasswordEdits();
}

void TForm_anamen::ForgetPasswordEdits() const { SendMessageW(edit_sifre, EM_EMPTYUNDOBUFFER, 0, 0); }

bool TForm_anamen::RememberTicked() const { return SendMessageW(chb_hatirla, BM_GETCHECK, 0, 0) == BST_CHECKED; }

void TForm_anamen::SetRememberTicked(bool ticked) {
  SendMessageW(chb_hatirla, BM_SETCHECK, ticked ? BST_CHECKED : BST_UNCHECKED, 0);
}

bool TForm_anamen::ChromeChecked() const { return SendMessageW(rb_chrome, BM_GETCHECK, 0, 0) == BST_CHECKED; }
bool TForm_anamen::MozillaChecked() const { return SendMessageW(rb_mozilla, BM_GETCHECK, 0, 0) == BST_CHECKED; }

void TForm_anamen::Close() { SendMessageW(hwnd_, WM_CLOSE, 0, 0); }

void TForm_anamen::SetBusy(bool busy) {
  busy_ = busy;
  SetCursor(LoadCursorW(nullptr, busy ? IDC_WAIT : IDC_ARROW));
}
