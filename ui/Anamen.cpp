#include "ui/Anamen.h"

#include <commctrl.h>

#include <algorithm>
#include <string>

#include "backoffice/SignIn.h"
#include "ui/AnamenIds.h"

namespace {

constexpr wchar_t kClassName[] = L"TForm_anamen";
constexpr UINT kFirstActivation = WM_APP + 1;
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
constexpr COLORREF kLabelColour = RGB(0x00, 0x80, 0xFF);

// Client area and control places at 96 dpi.
constexpr SIZE kClient{709, 555};
struct Place {
  int left, top, width, height;
};
constexpr Place kImage1{0, 0, 709, 555};
constexpr Place kGiris{184, 440, 345, 38};
constexpr Place kImage2{240, 72, 89, 33};
constexpr Place kImage3{376, 72, 105, 33};
constexpr Place kHotSpot{152, 181, 401, 132};
constexpr Place kLabel1{176, 324, 101, 18};
constexpr Place kLabel2{176, 356, 37, 18};
constexpr Place kKuladi{296, 318, 233, 31};
constexpr Place kSifre{296, 352, 233, 31};
constexpr Place kHatirla{296, 400, 115, 17};
constexpr Place kChrome{216, 80, 15, 17};
constexpr Place kMozilla{352, 80, 15, 17};

std::wstring Wide(std::u8string_view utf8) { return ToWide(Cp1254FromUtf8(utf8)); }

TForm_anamen* OwnerOf(HWND child) {
  return reinterpret_cast<TForm_anamen*>(GetWindowLongPtrW(GetParent(child), GWLP_USERDATA));
}

RECT RectOf(HWND child, HWND parent) {
  RECT r;
  GetWindowRect(child, &r);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

}  // namespace

TForm_anamen::TForm_anamen(HINSTANCE instance, Win32Application& application, Win32Messages& messages)
    : instance_(instance),
      application_(application),
      messages_(messages),
      wbcek(HttpLimits),
      proc_kontrol(baglanti_data, Degerler.SignInProcedure, {kUserNameInput, kPasswordInput}, "proc_kontrol"),
      context_{Degerler, LauncherState, *this, messages_, application_, clock_, ProcessRandom(),
               files_, protection_, wbcek, baglanti_data, proc_kontrol, shell_},
      logic_(context_) {
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&icc);
  HDC screen = GetDC(nullptr);
  dpi_ = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  if (dpi_ <= 0) dpi_ = 96;

  RegisterClasses();
  RECT outer{0, 0, Scale(kClient.cx), Scale(kClient.cy)};
  AdjustWindowRectEx(&outer, kStyle, FALSE, 0);
  const int width = outer.right - outer.left, height = outer.bottom - outer.top;
  RECT work;
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  const int x = work.left + std::max(0L, (work.right - work.left - width) / 2);
  const int y = work.top + std::max(0L, (work.bottom - work.top - height) / 2);
  CreateWindowExW(0, kClassName, L"Tovira B2b v.5.2", kStyle, x, y, width, height, nullptr, nullptr, instance_,
                  this);
  if (!hwnd_) return;
  windowFont_.reset(MakeFont(11));
  labelFont_.reset(MakeFont(16));
  editFont_.reset(MakeFont(16));
  checkFont_.reset(MakeFont(13));
  SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(windowFont_.get()), FALSE);
  CreateControls();
  Guarded([&] { LoadPictures(); });
  RenderScene();
  Guarded([&] { logic_.FormCreate(); });
}

// The window goes with the process: the system destroys a thread's windows
// when the thread ends. Destroying the visible window here would only wait
// for the display to withdraw it (about 2 s under Wine's X driver). It is
// detached, so that no message reaching it later finds the freed object;
// the components (the database connection among them) are freed as usual.
TForm_anamen::~TForm_anamen() {
  if (hwnd_) SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
}

HFONT TForm_anamen::MakeFont(int pixelsAt96, const wchar_t* face) {
  LOGFONTW lf{};
  lf.lfHeight = -Scale(pixelsAt96);
  lf.lfWeight = FW_NORMAL;
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfQuality = CLEARTYPE_QUALITY;
  wcsncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
  return CreateFontIndirectW(&lf);
}

void TForm_anamen::RegisterClasses() {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = instance_;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = kClassName;
  wc.hIcon = static_cast<HICON>(LoadImageW(instance_, MAKEINTRESOURCEW(IDI_APP), IMAGE_ICON, GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), 0));
  wc.hIconSm = static_cast<HICON>(LoadImageW(instance_, MAKEINTRESOURCEW(IDI_APP), IMAGE_ICON, GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
  RegisterClassExW(&wc);
  // The pictures and labels have no window in the original toolkit; here
  // each gets a light window of its kind's name that paints its part of the
  // window's picture, so that they keep their places and stacking.
  for (const wchar_t* name : {L"TImage", L"TsSpeedButton", L"THotSpotImage", L"TsLabel"}) {
    WNDCLASSEXW g{};
    g.cbSize = sizeof g;
    g.lpfnWndProc = GraphicProc;
    g.hInstance = instance_;
    g.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    g.lpszClassName = name;
    RegisterClassExW(&g);
  }
}

void TForm_anamen::CreateControls() {
  auto make = [&](DWORD ex, const wchar_t* cls, const std::wstring& text, DWORD style, const Place& p, int id,
                  HFONT font) {
    HWND h = CreateWindowExW(ex, cls, text.c_str(), WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | style,
                             Scale(p.left), Scale(p.top), Scale(p.width), Scale(p.height), hwnd_,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance_, nullptr);
    SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(font ? font : windowFont_.get()), FALSE);
    return h;
  };
  // In stacking order, bottom first; every control with a window of its own
  // lies above the pictures and labels.
  Image1 = make(0, L"TImage", L"", 0, kImage1, IDC_IMAGE1, nullptr);
  // The sign-in button carries its name as text for screen readers; its face is the picture.
  btn_giris = make(0, L"TsSpeedButton", Wide(u8"Giriş"), 0, kGiris, IDC_BTN_GIRIS, nullptr);
  Image2 = make(0, L"TImage", L"", 0, kImage2, IDC_IMAGE2, nullptr);
  Image3 = make(0, L"TImage", L"", 0, kImage3, IDC_IMAGE3, nullptr);
  HotSpotImage2 = make(0, L"THotSpotImage", L"", 0, kHotSpot, IDC_HOTSPOTIMAGE2, nullptr);
  sLabel1 = make(0, L"TsLabel", Wide(u8"Kullanıcı Adı"), 0, kLabel1, IDC_SLABEL1, labelFont_.get());
  sLabel2 = make(0, L"TsLabel", Wide(u8"Şifre"), 0, kLabel2, IDC_SLABEL2, labelFont_.get());
  edit_kuladi = make(0, L"Edit", L"", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, kKuladi, IDC_EDIT_KULADI,
                     editFont_.get());
  edit_sifre = make(0, L"Edit", L"", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | ES_PASSWORD, kSifre,
                    IDC_EDIT_SIFRE, editFont_.get());
  SendMessageW(edit_sifre, EM_SETPASSWORDCHAR, L'?', 0);
  chb_hatirla = make(0, L"Button", Wide(u8"Beni Hatırla"), WS_TABSTOP | BS_CHECKBOX, kHatirla, IDC_CHB_HATIRLA,
                     checkFont_.get());
  // The radio buttons show no caption; their text is the name a screen reader
  // says, kept from being drawn by RadioProc.
  rb_chrome = make(0, L"Button", L"Google Chrome", WS_TABSTOP | WS_GROUP | BS_RADIOBUTTON, kChrome, IDC_RB_CHROME,
                   nullptr);
  rb_mozilla = make(0, L"Button", L"Mozilla Firefox", BS_RADIOBUTTON, kMozilla, IDC_RB_MOZILLA, nullptr);
  SetWindowSubclass(rb_chrome, RadioProc, 1, 0);
  SetWindowSubclass(rb_mozilla, RadioProc, 1, 0);
  CheckBrowser(rb_chrome);

  // Later ones above earlier ones, whatever order the system links them in.
  for (HWND h : {Image1, btn_giris, Image2, Image3, HotSpotImage2, sLabel1, sLabel2, edit_kuladi, edit_sifre,
                 chb_hatirla, rb_chrome, rb_mozilla})
    SetWindowPos(h, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  lastFocus_ = edit_kuladi;
}

void TForm_anamen::LoadPictures() {
  background_ = Picture(PictureKind::Background, dpi_);
  girisFace_ = Picture(PictureKind::GirisFace, dpi_);
  chromeLabel_ = Picture(PictureKind::ChromeLabel, dpi_);
  mozillaLabel_ = Picture(PictureKind::MozillaLabel, dpi_);
  logo_ = Picture(PictureKind::Logo, dpi_);
}

// Paints the background and every picture and label in stacking order, in
// the window's client coordinates. The graphic windows and the window itself
// paint their parts from it directly, so no copy of the whole is kept.
void TForm_anamen::PaintScene(HDC dc) {
  RECT client;
  GetClientRect(hwnd_, &client);
  FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
  // Only what lies in the area being painted is drawn: each graphic window
  // paints its own part of the scene.
  RECT area;
  if (GetClipBox(dc, &area) == NULLREGION) return;
  auto shows = [&](const RECT& r) {
    RECT common;
    return IntersectRect(&common, &r, &area) != FALSE;
  };
  auto clipped = [&](HWND control, auto&& paint) {
    const RECT r = RectOf(control, hwnd_);
    if (!shows(r)) return;
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, r.left, r.top, r.right, r.bottom);
    paint(r);
    RestoreDC(dc, saved);
  };
  // Image1 fills the client area; its picture keeps its own size.
  clipped(Image1, [&](const RECT&) { background_.Draw(dc, 0, 0); });
  clipped(btn_giris, [&](const RECT& r) {
    FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
    girisFace_.Draw(dc, r.left + (r.right - r.left - girisFace_.Width()) / 2,
                    r.top + (r.bottom - r.top - girisFace_.Height()) / 2);
  });
  clipped(Image2, [&](const RECT& r) { chromeLabel_.Draw(dc, r.left, r.top); });
  clipped(Image3, [&](const RECT& r) { mozillaLabel_.Draw(dc, r.left, r.top); });
  clipped(HotSpotImage2, [&](const RECT& r) {
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    logo_.Draw(dc, r.left, r.top);
  });
  // Labels draw their whole text, as a label does, above the pictures.
  HGDIOBJ oldFont = SelectObject(dc, labelFont_.get());
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, kLabelColour);
  for (HWND label : {sLabel1, sLabel2}) {
    const RECT r = RectOf(label, hwnd_);
    wchar_t text[64] = {};
    const int length = GetWindowTextW(label, text, 64);
    SIZE extent{};
    GetTextExtentPoint32W(dc, text, length, &extent);
    // The text may reach beyond the label's own rectangle.
    const RECT drawn{r.left, r.top, std::max(r.right, r.left + extent.cx), std::max(r.bottom, r.top + extent.cy)};
    if (shows(drawn)) TextOutW(dc, r.left, r.top, text, length);
  }
  SelectObject(dc, oldFont);
}

// The transparent check box and radio buttons show the scene behind them
// through brushes of their own small parts of it.
void TForm_anamen::RenderScene() {
  HDC screen = GetDC(hwnd_);
  HWND transparent[] = {chb_hatirla, rb_chrome, rb_mozilla};
  for (size_t i = 0; i < std::size(transparent); ++i) {
    const RECT r = RectOf(transparent[i], hwnd_);
    Bitmap part(CreateCompatibleBitmap(screen, r.right - r.left, r.bottom - r.top));
    {
      MemoryDc to(screen, part.get());
      SetViewportOrgEx(to.get(), -r.left, -r.top, nullptr);
      PaintScene(to.get());
    }
    behind_[i].reset(CreatePatternBrush(part.get()));
  }
  ReleaseDC(hwnd_, screen);
}

void TForm_anamen::PaintFromScene(HWND window, HDC dc, const RECT& area) {
  POINT origin{0, 0};
  if (window != hwnd_) MapWindowPoints(window, hwnd_, &origin, 1);
  const int saved = SaveDC(dc);
  IntersectClipRect(dc, area.left, area.top, area.right, area.bottom);
  SetViewportOrgEx(dc, -origin.x, -origin.y, nullptr);
  PaintScene(dc);
  RestoreDC(dc, saved);
}

void TForm_anamen::Run() {
  if (!hwnd_) return;
  ShowWindow(hwnd_, SW_SHOW);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (PreviewKey(msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

bool TForm_anamen::PreviewKey(MSG& msg) {
  if (!IsOurs(msg.hwnd)) return false;
  const bool onBrowser = msg.hwnd == rb_chrome || msg.hwnd == rb_mozilla;
  switch (msg.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
      auto key = static_cast<std::uint16_t>(msg.wParam);
      Guarded([&] { logic_.FormKeyDown(key); });
      if (key != 0 && onBrowser && !application_.Terminated()) Guarded([&] { logic_.rb_chromeKeyDown(key); });
      if (key == 0 || application_.Terminated()) return true;
      if (msg.message == WM_KEYDOWN && key == VK_TAB) {
        MoveFocus(GetKeyState(VK_SHIFT) < 0);
        return true;
      }
      if (msg.message == WM_KEYDOWN && onBrowser &&
          (key == VK_LEFT || key == VK_RIGHT || key == VK_UP || key == VK_DOWN)) {
        HWND other = msg.hwnd == rb_chrome ? rb_mozilla : rb_chrome;
        CheckBrowser(other);
        SetFocus(other);
        return true;
      }
      msg.wParam = key;
      return false;
    }
    case WM_CHAR:
    case WM_SYSCHAR: {
      const std::u16string unit(1, static_cast<char16_t>(msg.wParam));
      const Text byte = Utf16ToCp1254(unit);
      // A character outside the code page goes to the control untouched.
      if (byte.size() != 1 || Cp1254ToUtf16(byte) != unit) return false;
      char key = byte[0];
      Guarded([&] { logic_.FormKeyPress(key); });
      if (key == 0) return true;
      if (key != byte[0]) msg.wParam = Cp1254ToUtf16(Text(1, key))[0];
      return false;
    }
    default:
      return false;
  }
}

std::vector<HWND> TForm_anamen::TabOrder() const {
  return {edit_kuladi, edit_sifre, chb_hatirla, ChromeChecked() ? rb_chrome : rb_mozilla};
}

void TForm_anamen::MoveFocus(bool backwards) {
  const std::vector<HWND> order = TabOrder();
  const auto at = std::find(order.begin(), order.end(), GetFocus());
  size_t next;
  if (at == order.end()) {
    next = backwards ? order.size() - 1 : 0;
  } else {
    const size_t i = static_cast<size_t>(at - order.begin());
    next = backwards ? (i + order.size() - 1) % order.size() : (i + 1) % order.size();
  }
  SetFocus(order[next]);
  if (order[next] == edit_kuladi || order[next] == edit_sifre) SendMessageW(order[next], EM_SETSEL, 0, -1);
}

void TForm_anamen::CheckBrowser(HWND radio) {
  for (HWND h : {rb_chrome, rb_mozilla}) {
    SendMessageW(h, BM_SETCHECK, h == radio ? BST_CHECKED : BST_UNCHECKED, 0);
    // Only the checked one is a tab stop.
    const LONG style = GetWindowLongW(h, GWL_STYLE);
    SetWindowLongW(h, GWL_STYLE, h == radio ? (style | WS_TABSTOP) : (style & ~WS_TABSTOP));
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
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    self->hwnd_ = nullptr;
    return DefWindowProcW(hwnd, message, wParam, lParam);
  }
  return self->HandleMessage(message, wParam, lParam);
}

LRESULT CALLBACK TForm_anamen::GraphicProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  TForm_anamen* self = OwnerOf(hwnd);
  switch (message) {
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      if (self) self->PaintFromScene(hwnd, dc, ps.rcPaint);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_LBUTTONDOWN:
      if (self && hwnd == self->btn_giris) {
        self->girisPressed_ = true;
        SetCapture(hwnd);
      }
      return 0;
    case WM_LBUTTONUP:
      if (self && hwnd == self->btn_giris && self->girisPressed_) {
        self->girisPressed_ = false;
        ReleaseCapture();
        RECT r;
        GetClientRect(hwnd, &r);
        const POINT p{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        if (PtInRect(&r, p)) self->Guarded([&] { self->logic_.btn_girisClick(); });
      }
      return 0;
    case WM_CAPTURECHANGED:
      if (self) self->girisPressed_ = false;
      return 0;
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

// The radio buttons keep their accessible name as window text but draw no
// caption: their own painting asks for the text from this thread and gets
// nothing, while a reader in another process (InSendMessage) gets the name.
LRESULT CALLBACK TForm_anamen::RadioProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                         DWORD_PTR) {
  if ((message == WM_GETTEXT || message == WM_GETTEXTLENGTH) && !InSendMessage()) {
    if (message == WM_GETTEXT && wParam > 0) reinterpret_cast<wchar_t*>(lParam)[0] = L'\0';
    return 0;
  }
  return DefSubclassProc(hwnd, message, wParam, lParam);
}

LRESULT TForm_anamen::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        if (focus && IsChild(hwnd_, focus)) lastFocus_ = focus;
        return 0;
      }
      // The focus goes back to the control that had it; the activation
      // event of the window is raised once, at the first activation only.
      if (!IsIconic(hwnd_)) SetFocus(lastFocus_ && IsWindow(lastFocus_) ? lastFocus_ : edit_kuladi);
      if (!activated_) {
        activated_ = true;
        PostMessageW(hwnd_, kFirstActivation, 0, 0);
      }
      return 0;
    case kFirstActivation:
      UpdateWindow(hwnd_);
      Guarded([&] { logic_.FormActivate(); });
      return 0;
    case WM_SETFOCUS:
      SetFocus(lastFocus_ && IsWindow(lastFocus_) ? lastFocus_ : edit_kuladi);
      return 0;
    case WM_COMMAND: {
      HWND control = reinterpret_cast<HWND>(lParam);
      if (HIWORD(wParam) == BN_CLICKED && control == chb_hatirla) {
        Guarded([&] { SetRememberTicked(!RememberTicked()); });
        return 0;
      }
      if (HIWORD(wParam) == BN_CLICKED && (control == rb_chrome || control == rb_mozilla)) {
        CheckBrowser(control);
        return 0;
      }
      break;
    }
    case WM_CTLCOLORSTATIC: {
      HWND control = reinterpret_cast<HWND>(lParam);
      if (control == chb_hatirla || control == rb_chrome || control == rb_mozilla) {
        // Transparent: the picture behind the control shows through.
        HDC dc = reinterpret_cast<HDC>(wParam);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        SetBrushOrgEx(dc, 0, 0, nullptr);
        return reinterpret_cast<LRESULT>(behind_[control == chb_hatirla ? 0 : control == rb_chrome ? 1 : 2].get());
      }
      break;
    }
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd_, &ps);
      PaintFromScene(hwnd_, dc, ps.rcPaint);
      EndPaint(hwnd_, &ps);
      return 0;
    }
    case WM_SIZE:
      if (wParam != SIZE_MINIMIZED && Image1) {
        // Only Image1 follows the client area; every other control stays put.
        SetWindowPos(Image1, nullptr, 0, 0, LOWORD(lParam), HIWORD(lParam),
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        RenderScene();
        RedrawWindow(hwnd_, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_ERASE);
      }
      return 0;
    case WM_SETCURSOR:
      if (busy_) {
        SetCursor(LoadCursorW(nullptr, IDC_WAIT));
        return TRUE;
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

Text TForm_anamen::UserName() const {
  const int n = GetWindowTextLengthW(edit_kuladi);
  std::wstring text(n + 1, L'\0');
  text.resize(GetWindowTextW(edit_kuladi, text.data(), n + 1));
  return FromWide(text);
}

void TForm_anamen::SetUserName(const Text& text) { SetWindowTextW(edit_kuladi, ToWide(text).c_str()); }

Text TForm_anamen::Password() const {
  const int n = GetWindowTextLengthW(edit_sifre);
  std::wstring text(n + 1, L'\0');
  text.resize(GetWindowTextW(edit_sifre, text.data(), n + 1));
  Text result = FromWide(text);
  SecureZeroMemory(text.data(), text.size() * sizeof(wchar_t));
  return result;
}

void TForm_anamen::SetPassword(const Text& text) {
  std::wstring wide = ToWide(text);
  SetWindowTextW(edit_sifre, wide.c_str());
  SecureZeroMemory(wide.data(), wide.size() * sizeof(wchar_t));
}

bool TForm_anamen::RememberTicked() const { return SendMessageW(chb_hatirla, BM_GETCHECK, 0, 0) == BST_CHECKED; }

// The click handler runs on every change of the ticked state, after the new
// state is in place, whoever made the change.
void TForm_anamen::SetRememberTicked(bool ticked) {
  if (RememberTicked() == ticked) return;
  SendMessageW(chb_hatirla, BM_SETCHECK, ticked ? BST_CHECKED : BST_UNCHECKED, 0);
  logic_.chb_hatirlaClick();
}

bool TForm_anamen::ChromeChecked() const { return SendMessageW(rb_chrome, BM_GETCHECK, 0, 0) == BST_CHECKED; }
bool TForm_anamen::MozillaChecked() const { return SendMessageW(rb_mozilla, BM_GETCHECK, 0, 0) == BST_CHECKED; }

void TForm_anamen::FocusCheckedBrowser() {
  HWND target = ChromeChecked() ? rb_chrome : rb_mozilla;
  SetFocus(target);
  lastFocus_ = target;
}

void TForm_anamen::PostTab() { PostMessageW(hwnd_, WM_KEYDOWN, VK_TAB, 0); }

void TForm_anamen::Close() { SendMessageW(hwnd_, WM_CLOSE, 0, 0); }

void TForm_anamen::SetBusy(bool busy) {
  busy_ = busy;
  SetCursor(LoadCursorW(nullptr, busy ? IDC_WAIT : IDC_ARROW));
}
