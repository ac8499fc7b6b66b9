/*
 * Shows a running update in a small window of fixed size and lets the user cancel it. Create
 * builds the window and its controls and must come before Run, which starts the work on a second
 * thread and pumps messages until that thread posts its end. Step and Progress are called from the
 * work's thread and touch no control: they store or post values, and HandleMessage draws them on
 * the window's own thread. The outcome is read only after the work has ended.
 */
#include "update-ui/UpdaterWindow.h"

#include <commctrl.h>

#include <cstdio>
#include <string>

#include "platform/win32/Win32Errors.h"
#include "update/UpdateTexts.h"

namespace {

constexpr wchar_t kClassName[] = L"TForm_guncelle";
constexpr UINT kStepMessage = WM_APP + 1, kProgressMessage = WM_APP + 2, kDoneMessage = WM_APP + 3;
constexpr int kCancelId = 101;
// The client area at 96 dpi.
constexpr int kWidth = 400, kHeight = 148;
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;

// "1,2 MB" in the Turkish way: a decimal comma.
Text Amount(std::uint64_t bytes) {
  char buffer[32];
  if (bytes < 1024 * 1024) {
    // Rounded up to whole KB, so 1 byte shows as 1 KB and only 0 bytes as 0 KB.
    std::snprintf(buffer, sizeof buffer, "%llu KB", static_cast<unsigned long long>((bytes + 1023) / 1024));
  } else {
    // Tenths of a MB, cut off rather than rounded: 1300000 bytes give 13000000 / 1048576 = 12,
    // shown as "1,2 MB".
    const unsigned long long tenths = bytes * 10 / (1024 * 1024);
    std::snprintf(buffer, sizeof buffer, "%llu,%llu MB", tenths / 10, tenths % 10);
  }
  return buffer;
}

}  // namespace

UpdaterWindow::UpdaterWindow(HINSTANCE instance, Text firmName, CancelGate& gate)
    : instance_(instance), firmName_(std::move(firmName)), gate_(gate) {}

UpdaterWindow::~UpdaterWindow() {
  // The window may outlive this object; with the pointer cleared, WindowProc hands later messages
  // to DefWindowProcW instead of to a dead object.
  if (hwnd_) SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
  if (thread_) CloseHandle(thread_);
}

HWND UpdaterWindow::MakeControl(const wchar_t* windowClass, const Text& text, DWORD style, int x, int y, int w,
                                int h, int id, HFONT font) {
  HWND control = CreateWindowExW(0, windowClass, ToWide(text).c_str(), WS_CHILD | WS_VISIBLE | style, Scale(x),
                                 Scale(y), Scale(w), Scale(h), hwnd_,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance_, nullptr);
  if (!control) throw LastWin32Error("CreateWindowExW", "the updater's window");
  SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  return control;
}

void UpdaterWindow::Create() {
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&icc);
  {
    // The dpi must be known before the first Scale call, since the fonts and all the sizes below
    // depend on it.
    ScopedGetDc screen(nullptr);
    dpi_ = GetDeviceCaps(screen.Get(), LOGPIXELSY);
  }
  if (dpi_ <= 0) dpi_ = 96;
  const auto makeFont = [&](int pixels, int weight) {
    LOGFONTW lf{};
    lf.lfHeight = -Scale(pixels);
    lf.lfWeight = weight;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfQuality = CLEARTYPE_QUALITY;
    wcsncpy(lf.lfFaceName, L"Tahoma", LF_FACESIZE - 1);
    return CreateFontIndirectW(&lf);
  };
  font_.Reset(makeFont(13, FW_NORMAL));
  firmFont_.Reset(makeFont(16, FW_BOLD));

  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = instance_;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = kClassName;
  wc.hIcon = LoadIconW(instance_, MAKEINTRESOURCEW(1));
  if (!RegisterClassExW(&wc)) throw LastWin32Error("RegisterClassExW", "the updater's window");

  RECT outer{0, 0, Scale(kWidth), Scale(kHeight)};
  AdjustWindowRectEx(&outer, kStyle, FALSE, 0);
  const int width = outer.right - outer.left, height = outer.bottom - outer.top;
  const int x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2, y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
  // WindowProc sets hwnd_ from the last argument while this call is still running, so the result
  // is not kept and hwnd_ is tested instead.
  CreateWindowExW(0, kClassName, ToWide(update_texts::kWindowTitle).c_str(), kStyle, x > 0 ? x : 0, y > 0 ? y : 0,
                  width, height, nullptr, nullptr, instance_, this);
  if (!hwnd_) throw LastWin32Error("CreateWindowExW", "the updater's window");

  firm_ = MakeControl(L"STATIC", firmName_, SS_LEFT | SS_NOPREFIX, 16, 12, 368, 22, 0, firmFont_.Get());
  step_ = MakeControl(L"STATIC", update_texts::kPreparing, SS_LEFT | SS_NOPREFIX, 16, 42, 368, 18, 0, font_.Get());
  // A screen reader names the bar by its own text.
  bar_ = MakeControl(PROGRESS_CLASSW, update_texts::kProgressName, 0, 16, 66, 368, 18, 0, font_.Get());
  SendMessageW(bar_, PBM_SETRANGE32, 0, 1000);
  bytes_ = MakeControl(L"STATIC", "", SS_LEFT | SS_NOPREFIX, 16, 92, 260, 18, 0, font_.Get());
  cancel_ = MakeControl(L"BUTTON", update_texts::kCancel, BS_PUSHBUTTON | WS_TABSTOP, 296, 108, 88, 28, kCancelId,
                        font_.Get());
  ShowWindow(hwnd_, SW_SHOW);
  UpdateWindow(hwnd_);
  SetFocus(cancel_);
}

void UpdaterWindow::Run(std::function<UpdateOutcome()> work, std::function<void(const UpdateOutcome&)> finished) {
  work_ = std::move(work);
  thread_ = CreateThread(nullptr, 0, &UpdaterWindow::RunThread, this, 0, nullptr);
  // Without a thread the work runs here, and no message is handled until it ends.
  if (!thread_) {
    outcome_ = work_();
    finished(outcome_);
    return;
  }
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (msg.hwnd == hwnd_ && msg.message == kDoneMessage) break;
    // Gives the window a dialog's keys: Tab, Enter, and Esc, which arrives as WM_COMMAND with
    // IDCANCEL.
    if (!IsDialogMessageW(hwnd_, &msg)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  // The loop can also end on WM_QUIT or an error, before the work has. The wait makes sure that
  // outcome_, a plain field without a lock, is fully written before it is read.
  WaitForSingleObject(thread_, INFINITE);
  finished(outcome_);
}

DWORD WINAPI UpdaterWindow::RunThread(void* self) {
  auto* window = static_cast<UpdaterWindow*>(self);
  window->outcome_ = window->work_();
  PostMessageW(window->hwnd_, kDoneMessage, 0, 0);
  return 0;
}

void UpdaterWindow::Step(UpdateStep step) {
  shownStep_ = static_cast<int>(step);
  PostMessageW(hwnd_, kStepMessage, static_cast<WPARAM>(step), 0);
}

void UpdaterWindow::Progress(std::uint64_t done, std::optional<std::uint64_t> total) {
  done_ = done;
  total_ = total.value_or(0);
  totalKnown_ = total.has_value();
  // One message on its way at a time: a fast download does not flood the queue.
  if (!progressPosted_.exchange(true)) PostMessageW(hwnd_, kProgressMessage, 0, 0);
}

void UpdaterWindow::ShowStep(UpdateStep step) {
  const Text* text = &update_texts::kPreparing;
  if (step == UpdateStep::Downloading) text = &update_texts::kDownloading;
  if (step == UpdateStep::Verifying) text = &update_texts::kVerifying;
  if (step == UpdateStep::Installing) text = &update_texts::kInstalling;
  SetWindowTextW(step_, ToWide(*text).c_str());
  // Nothing to stop once the install has begun.
  if (step == UpdateStep::Installing) EnableWindow(cancel_, FALSE);
}

void UpdaterWindow::ShowProgress() {
  // Cleared before the values are read: a Progress call that comes during the drawing then posts a
  // new message, so the last amount is not lost.
  progressPosted_ = false;
  const bool known = totalKnown_ && total_ > 0;
  // marquee_ is what the bar shows now; its style is touched only when that changes, so a moving
  // bar is not set up again at every message. A total of 0 counts as unknown, which also keeps it
  // out of the division below.
  if (known != !marquee_) {
    marquee_ = !known;
    LONG_PTR style = GetWindowLongPtrW(bar_, GWL_STYLE);
    style = marquee_ ? (style | PBS_MARQUEE) : (style & ~static_cast<LONG_PTR>(PBS_MARQUEE));
    SetWindowLongPtrW(bar_, GWL_STYLE, style);
    SendMessageW(bar_, PBM_SETMARQUEE, marquee_ ? TRUE : FALSE, 40);
  }
  if (known) {
    // In thousandths, the bar's range: 3 MB of 12 MB gives 3 * 1000 / 12 = 250.
    SendMessageW(bar_, PBM_SETPOS, static_cast<WPARAM>(done_ * 1000 / total_), 0);
    SetWindowTextW(bytes_, ToWide(Amount(done_) + " / " + Amount(total_)).c_str());
  } else {
    SetWindowTextW(bytes_, done_ ? ToWide(Amount(done_)).c_str() : L"");
  }
}

// Hides the window instead of destroying it, because Run's loop still needs hwnd_ to receive the
// done message. When the gate answers false, the window stays as it is.
void UpdaterWindow::CancelRun() {
  // At once: the window goes; the run leaves nothing behind and ends.
  if (gate_.Cancel()) ShowWindow(hwnd_, SW_HIDE);
}

LRESULT CALLBACK UpdaterWindow::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  // This message carries the pointer given to CreateWindowExW; earlier ones, such as
  // WM_GETMINMAXINFO, find no pointer and go to DefWindowProcW.
  if (message == WM_NCCREATE) {
    auto* self = static_cast<UpdaterWindow*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    self->hwnd_ = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<UpdaterWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!self) return DefWindowProcW(hwnd, message, wParam, lParam);
  if (message == WM_NCDESTROY) SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
  return self->HandleMessage(message, wParam, lParam);
}

LRESULT UpdaterWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case kStepMessage:
      ShowStep(static_cast<UpdateStep>(wParam));
      return 0;
    case kProgressMessage:
      ShowProgress();
      return 0;
    case WM_COMMAND:
      if (LOWORD(wParam) == kCancelId || LOWORD(wParam) == IDCANCEL) CancelRun();
      return 0;
    case WM_CLOSE:
      CancelRun();
      return 0;
    case WM_CTLCOLORSTATIC:
      SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
      // The brush belongs to the system and must not be deleted; it matches the window's
      // background, so the labels show no box.
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    default:
      return DefWindowProcW(hwnd_, message, wParam, lParam);
  }
}
