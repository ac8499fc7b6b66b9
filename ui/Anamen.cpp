#include "ui/Anamen.h"

#include "app/Guard.h"

namespace {
constexpr wchar_t kClassName[] = L"TForm_anamen";
}

TForm_anamen::TForm_anamen(HINSTANCE instance, Win32Application& application, Win32Messages& messages)
    : instance_(instance),
      application_(application),
      messages_(messages),
      wbcek(HttpLimits),
      proc_kontrol(baglanti_data, Degerler.SignInProcedure),
      context_{Degerler, LauncherState, *this, messages_, application_, clock_, ProcessRandom(),
               files_, protection_, wbcek, baglanti_data, proc_kontrol, shell_},
      logic_(context_) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof(wc);
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = instance_;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = kClassName;
  RegisterClassExW(&wc);
  CreateWindowExW(0, kClassName, L"Tovira B2b v.5.2",
                  WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX,
                  CW_USEDEFAULT, CW_USEDEFAULT, 725, 593, nullptr, nullptr, instance_, this);
  Guarded([&] { logic_.FormCreate(); });
}

TForm_anamen::~TForm_anamen() {
  if (hwnd_) DestroyWindow(hwnd_);
}

void TForm_anamen::Run() {
  ShowWindow(hwnd_, SW_SHOW);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

LRESULT CALLBACK TForm_anamen::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* self = static_cast<TForm_anamen*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
    self->hwnd_ = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<TForm_anamen*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (!self) return DefWindowProcW(hwnd, message, wParam, lParam);
  return self->HandleMessage(message, wParam, lParam);
}

LRESULT TForm_anamen::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE && !firstActivationSeen_) {
        firstActivationSeen_ = true;
        Guarded([&] { logic_.FormActivate(); });
      }
      break;
    case WM_CLOSE:
      application_.Terminate();
      return 0;
    default:
      break;
  }
  return DefWindowProcW(hwnd_, message, wParam, lParam);
}

Text TForm_anamen::UserName() const { return {}; }
void TForm_anamen::SetUserName(const Text&) {}
Text TForm_anamen::Password() const { return {}; }
void TForm_anamen::SetPassword(const Text&) {}
bool TForm_anamen::RememberTicked() const { return remembered_; }
void TForm_anamen::SetRememberTicked(bool ticked) { remembered_ = ticked; }
bool TForm_anamen::ChromeChecked() const { return true; }
bool TForm_anamen::MozillaChecked() const { return false; }
void TForm_anamen::FocusCheckedBrowser() {}
void TForm_anamen::PostTab() { PostMessageW(hwnd_, WM_KEYDOWN, VK_TAB, 0); }
void TForm_anamen::Close() { PostMessageW(hwnd_, WM_CLOSE, 0, 0); }
void TForm_anamen::SetBusy(bool) {}
