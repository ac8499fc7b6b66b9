// What both windows stand on (window/BaseWindow.h): the object reaches its
// window kind's handler from WM_NCCREATE to WM_NCDESTROY and never after its
// own end, failures name the call and the window, controls and fonts are
// made at the screen's scale. Prints a FAIL line for each broken case and
// "done <cases>".
#include <windows.h>

#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/Errors.h"
#include "window/BaseWindow.h"

namespace {

constexpr wchar_t kMain[] = L"ProbeMain";
constexpr wchar_t kOther[] = L"ProbeOther";
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION;

// The objects alive, and the messages that reached one after its end (its
// memory is not touched then).
std::set<const void*> living;
int forwardedAfterEnd = 0;

// Records what BaseWindow forwards. Two window kinds have a handler each, and both end in Seen,
// which notes the message and leaves the answer to the system. The using lines open the base
// members that the cases use directly.
class Probe : public BaseWindow<Probe> {
 public:
  Probe() : BaseWindow(GetModuleHandleW(nullptr), "the probe window") { living.insert(this); }
  // A probe that never called MakeOther passes null here. The address leaves living last, so a
  // message during Detach still counts as one to a live object.
  ~Probe() {
    Detach(other_);
    living.erase(this);
  }

  // Window classes belong to the process, not to one probe: wmain registers them once for all
  // cases, and a second call fails, which the failure case relies on.
  void Register() {
    WindowKit::Register(MainClassOf<&Probe::MainMessage>(kMain));
    WindowKit::Register(ClassOf<&Probe::OtherMessage>(kOther));
  }
  HWND MakeMain() { return MakeWindow(kMain, L"probe", kStyle, RECT{0, 0, 200, 100}, nullptr); }
  HWND MakeOther() { return other_ = MakeWindow(kOther, L"other", kStyle, RECT{0, 0, 200, 100}, nullptr); }

  std::vector<UINT> seen;
  // Not cleared once set, so a single message with a wrong hwnd_ is enough to fail the case.
  bool mainUnknown = false;
  using BaseWindow::MakeControl;
  using BaseWindow::MakeWindow;
  using WindowKit::CentredOnScreen;
  using WindowKit::dpi_;
  using WindowKit::hwnd_;
  using WindowKit::MakeFont;
  using WindowKit::Scale;

 private:
  LRESULT MainMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // The main window's handle is kept from WM_NCCREATE on; it is let go of
    // as WM_NCDESTROY comes.
    if (hwnd_ != (message == WM_NCDESTROY ? nullptr : hwnd)) mainUnknown = true;
    return Seen(hwnd, message, wParam, lParam);
  }
  LRESULT OtherMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    return Seen(hwnd, message, wParam, lParam);
  }
  LRESULT Seen(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // Only the address is looked up; seen must not be used here, as it ended with the object.
    if (!living.count(this)) {
      ++forwardedAfterEnd;
      return DefWindowProcW(hwnd, message, wParam, lParam);
    }
    seen.push_back(message);
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }

  HWND other_ = nullptr;
};

std::vector<Text> failures;

void Expect(bool ok, const char* what) {
  if (!ok) failures.push_back(what);
}

// The failure `make` throws, as "<api>: <message>".
Text Failure(const std::function<void()>& make) {
  try {
    make();
  } catch (const PlatformError& e) {
    return e.Api() + ": " + e.Message();
  }
  // Matches neither expected prefix, so a call that fails to throw fails its check.
  return "nothing thrown";
}

}  // namespace

int wmain() {
  Probe registrar;
  registrar.Register();
  const std::vector<std::pair<const char*, std::function<void()>>> cases = {
      {"the object from WM_NCCREATE to WM_NCDESTROY",
       [] {
         Probe probe;
         HWND made = probe.MakeMain();
         Expect(made && made == probe.hwnd_, "the main window is the one made");
         // WM_GETMINMAXINFO comes before WM_NCCREATE: the system's answer.
         Expect(!probe.seen.empty() && probe.seen.front() == WM_NCCREATE, "the first message forwarded is WM_NCCREATE");
         Expect(!probe.mainUnknown, "the main window is known to its handler from WM_NCCREATE on");
         // DestroyWindow sends WM_NCDESTROY before it returns, so the list and hwnd_ can be
         // checked at once.
         DestroyWindow(made);
         Expect(probe.seen.back() == WM_NCDESTROY, "the last message forwarded is WM_NCDESTROY");
         Expect(probe.hwnd_ == nullptr, "the main window is let go of at WM_NCDESTROY");
       }},
      {"windows that outlive their object",
       [] {
         HWND main = nullptr, other = nullptr;
         {
           Probe probe;
           main = probe.MakeMain();
           other = probe.MakeOther();
         }
         for (HWND window : {main, other}) {
           // Within one process both text calls send messages (WM_SETTEXT, WM_GETTEXT) through the
           // window's procedure, so a leftover pointer to the probe would show in
           // forwardedAfterEnd.
           SetWindowTextW(window, L"after");
           wchar_t text[16] = L"";
           GetWindowTextW(window, text, 16);
           Expect(std::wstring(text) == L"after", "the system answers the window");
           DestroyWindow(window);
         }
         Expect(forwardedAfterEnd == 0, "no message reaches the ended object");
       }},
      {"failures name the call and the window",
       [] {
         Probe probe;
         const Text again = Failure([&] { probe.Register(); });
         // rfind from position 0 matches only at the start: call and window must lead, and the
         // message text after them may vary.
         Expect(again.rfind("RegisterClassExW: the probe window", 0) == 0, "a class registered twice");
         const Text unknown = Failure([&] { probe.MakeWindow(L"NoSuchClass", L"", kStyle, RECT{}, nullptr); });
         Expect(unknown.rfind("CreateWindowExW: the probe window", 0) == 0, "a window of no class");
       }},
      {"a control of the main window",
       [] {
         Probe probe;
         probe.MakeMain();
         Font font = probe.MakeFont(13, L"Tahoma");
         HWND control = probe.MakeControl(L"STATIC", L"x", SS_LEFT, RECT{5, 6, 55, 26}, 7, font.Get());
         Expect(GetParent(control) == probe.hwnd_, "its parent is the main window");
         Expect(GetDlgCtrlID(control) == 7, "it has its id");
         const LONG_PTR style = GetWindowLongPtrW(control, GWL_STYLE);
         Expect((style & (WS_CHILD | WS_VISIBLE | SS_LEFT)) == (WS_CHILD | WS_VISIBLE | SS_LEFT), "its style");
         Expect(reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)) == font.Get(), "its font");
         RECT r;
         GetWindowRect(control, &r);
         // GetWindowRect gives screen coordinates; the RECT is mapped as two points, its corners,
         // into the client area.
         MapWindowPoints(nullptr, probe.hwnd_, reinterpret_cast<POINT*>(&r), 2);
         Expect(r.left == 5 && r.top == 6 && r.right == 55 && r.bottom == 26, "its place");
         // The font is declared after the probe and so ends before it; destroying the window here
         // removes the control while its font still exists.
         DestroyWindow(probe.hwnd_);
       }},
      {"scaled to the screen",
       [] {
         Probe probe;
         // Set by hand, so the results don't depend on the real screen's scale: 144 / 96 is a
         // factor of 1.5.
         probe.dpi_ = 144;
         // Place holds left, top, width and height: the right edge is (16 + 368) * 1.5 = 576, the
         // bottom (12 + 22) * 1.5 = 51.
         const RECT r = Scaled(Place{16, 12, 368, 22}, 144);
         Expect(r.left == 24 && r.top == 18 && r.right == 576 && r.bottom == 51, "a place at 144 dpi");
         // 13 * 1.5 = 19.5, which goes up to 20.
         Expect(probe.Scale(13) == 20, "a length at 144 dpi, rounded");
         LOGFONTW lf{};
         Font font = probe.MakeFont(13, L"Tahoma", FW_BOLD);
         GetObjectW(font.Get(), sizeof lf, &lf);
         Expect(lf.lfHeight == -20 && lf.lfWeight == FW_BOLD && std::wstring(lf.lfFaceName) == L"Tahoma", "a font");
         const int screenWidth = GetSystemMetrics(SM_CXSCREEN), screenHeight = GetSystemMetrics(SM_CYSCREEN);
         const RECT centred = probe.CentredOnScreen(SIZE{200, 100}, kStyle);
         RECT client{};
         // An empty client area grows to just the frame, so the differences below are what borders
         // and caption add to the scaled 300 x 150.
         AdjustWindowRectEx(&client, kStyle, FALSE, 0);
         const int width = 300 + client.right - client.left, height = 150 + client.bottom - client.top;
         Expect(centred.right - centred.left == width && centred.bottom - centred.top == height, "its outer size");
         Expect(centred.left == (screenWidth - width) / 2 && centred.top == (screenHeight - height) / 2, "centred");
         // The size is scaled too: on a screen 1920 wide it becomes at least 2880, and centring
         // alone would put the left edge at -480 or beyond. It is held at 0 instead.
         const RECT large = probe.CentredOnScreen(SIZE{screenWidth, screenHeight}, kStyle);
         Expect(large.left == 0 && large.top == 0, "a window larger than the screen at its top left");
       }},
  };
  for (const auto& [name, run] : cases) {
    failures.clear();
    run();
    for (const Text& what : failures) std::printf("FAIL %s: %s\n", name, what.c_str());
  }
  // Failed cases are counted too and the exit code stays 0, so a caller has to look for the FAIL
  // lines.
  std::printf("done %u\n", static_cast<unsigned>(cases.size()));
  return 0;
}
