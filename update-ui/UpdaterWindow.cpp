#include "update-ui/UpdaterWindow.h"

#include <commctrl.h>

#include <cstdio>
#include <string>

#include "update/UpdateTexts.h"

namespace {

constexpr wchar_t kClassName[] = L"TForm_guncelle";
constexpr UINT kStepMessage = WM_APP + 1, kProgressMessage = WM_APP + 2, kDoneMessage = WM_APP + 3;
constexpr int kCancelId = 101;
// The client area and the controls' places at 96 dpi.
constexpr SIZE kClient{400, 148};
constexpr Place kFirm{16, 12, 368, 22}, kStep{16, 42, 368, 18}, kBar{16, 66, 368, 18}, kBytes{16, 92, 260, 18},
    kCancel{296, 108, 88, 28};
constexpr wchar_t kFace[] = L"Tahoma";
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
    : BaseWindow(instance, "the updater's window"), firmName_(std::move(firmName)), gate_(gate) {}

HWND UpdaterWindow::AddControl(const wchar_t* windowClass, const Text& text, DWORD style, const Place& place,
                               HFONT font, int id) {
  return MakeControl(windowClass, ToWide(text).c_str(), style, Scaled(place, dpi_), id, font);
}

void UpdaterWindow::Create() {
  PrepareDisplay(ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES);
  font_ = MakeFont(13, kFace);
  firmFont_ = MakeFont(16, kFace, FW_BOLD);

  WNDCLASSEXW wc = MainClassOf<&UpdaterWindow::WindowMessage>(kClassName);
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.hIcon = LoadIconW(instance_, MAKEINTRESOURCEW(1));
  Register(wc);
  MakeWindow(kClassName, ToWide(update_texts::kWindowTitle).c_str(), kStyle, CentredOnScreen(kClient, kStyle), nullptr);

  firm_ = AddControl(L"STATIC", firmName_, SS_LEFT | SS_NOPREFIX, kFirm, firmFont_.Get());
  step_ = AddControl(L"STATIC", update_texts::kPreparing, SS_LEFT | SS_NOPREFIX, kStep, font_.Get());
  // A screen reader names the bar by its own text.
  bar_ = AddControl(PROGRESS_CLASSW, update_texts::kProgressName, 0, kBar, font_.Get());
  SendMessageW(bar_, PBM_SETRANGE32, 0, 1000);
  bytes_ = AddControl(L"STATIC", "", SS_LEFT | SS_NOPREFIX, kBytes, font_.Get());
  cancel_ = AddControl(L"BUTTON", update_texts::kCancel, BS_PUSHBUTTON | WS_TABSTOP, kCancel, font_.Get(), kCancelId);
  ShowWindow(hwnd_, SW_SHOW);
  UpdateWindow(hwnd_);
  SetFocus(cancel_);
}

void UpdaterWindow::StartRun(std::function<UpdateOutcome()> work) {
  work_ = std::move(work);
  thread_.Reset(CreateThread(nullptr, 0, &UpdaterWindow::RunThread, this, 0, nullptr));
  if (thread_) {
    running_ = true;
  } else {
    outcome_ = work_();
  }
}

const UpdateOutcome& UpdaterWindow::EndRun() {
  if (thread_) WaitForSingleObject(thread_.Get(), INFINITE);
  return outcome_;
}

DWORD WINAPI UpdaterWindow::RunThread(void* self) {
  auto* window = static_cast<UpdaterWindow*>(self);
  window->outcome_ = window->work_();
  PostMessageW(window->hwnd_, kDoneMessage, 0, 0);
  return 0;
}

void UpdaterWindow::Step(UpdateStep step) {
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

LRESULT UpdaterWindow::WindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case kDoneMessage:
      running_ = false;
      return 0;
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
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    default:
      break;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}
