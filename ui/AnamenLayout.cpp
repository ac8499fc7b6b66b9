// The login window's registration and layout: its classes, the application
// window, the form, its controls in their places and stacking, fonts and
// pictures.
#include "ui/Anamen.h"

#include <commctrl.h>
#include <oleacc.h>

#include <algorithm>
#include <array>
#include <span>
#include <string>

#include "platform/win32/Win32Errors.h"
#include "context/Product.h"
#include "ui/AnamenIds.h"

namespace {

constexpr wchar_t kClassName[] = L"TForm_anamen";
constexpr wchar_t kApplicationClass[] = L"TApplication";
constexpr wchar_t kCaption[] = L"Tovira B2b v.5.2";
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
// The application window is never seen: no size, no frame of its own. It is
// shown all the same (without activation), since the task bar gives buttons
// only to visible unowned windows.
constexpr DWORD kApplicationStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

// Client area and the places of the controls with windows at 96 dpi; the
// painted ones are the scene's (AnamenScene.cpp).
constexpr SIZE kClient{709, 555};
constexpr Place kKuladi{296, 318, 233, 31};
constexpr Place kSifre{296, 352, 233, 31};
constexpr Place kHatirla{296, 400, 115, 17};
constexpr Place kChrome{216, 80, 15, 17};
constexpr Place kMozilla{352, 80, 15, 17};

// The controls' texts, which readers say too.
constexpr wchar_t kHatirlaText[] = L"Beni Hat\x0131rla";
constexpr wchar_t kChromeName[] = L"Google Chrome";
constexpr wchar_t kMozillaName[] = L"Mozilla Firefox";

const Text kCannotMake = "Cannot make the login window";

void Register(const WNDCLASSEXW& windowClass) {
  if (!RegisterClassExW(&windowClass)) throw LastWin32Error("RegisterClassExW", kCannotMake);
}

}  // namespace

TForm_anamen::TForm_anamen(HINSTANCE instance, IApplication& application, IMessages& messages)
    : instance_(instance), application_(application), messages_(messages) {}

// The windows go with the process: the system destroys a thread's windows
// when the thread ends. Destroying the visible window here would only wait
// for the display to withdraw it (about 2 s under Wine's X driver). They are
// detached, so that no message reaching them later finds the freed object.
TForm_anamen::~TForm_anamen() {
  for (HWND window : {hwnd_, applicationWindow_, btn_giris})
    if (window) SetWindowLongPtrW(window, GWLP_USERDATA, 0);
  for (HWND radio : {rb_chrome, rb_mozilla})
    if (radio) RemoveWindowSubclass(radio, RadioProc, 1);
}

void TForm_anamen::Create(AnamenPresenter& presenter) {
  presenter_ = &presenter;
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&icc);
  {
    ScopedGetDc screen(nullptr);
    dpi_ = GetDeviceCaps(screen.Get(), LOGPIXELSY);
  }
  if (dpi_ <= 0) dpi_ = 96;

  RegisterClasses();
  CreateWindows();
  windowFont_.Reset(MakeFont(11));
  labelFont_.Reset(MakeFont(16));
  editFont_.Reset(MakeFont(16));
  checkFont_.Reset(MakeFont(13));
  SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(windowFont_.Get()), FALSE);
  scene_.Prepare(dpi_, labelFont_.Get());
  RECT client;
  GetClientRect(hwnd_, &client);
  scene_.SetClientSize({client.right, client.bottom});
  CreateControls();
  PrepareBehind();
  Guarded([&] { presenter_->FormCreate(); });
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
  wc.lpfnWndProc = Procedure<&TForm_anamen::FormMessage>;
  wc.hInstance = instance_;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = kClassName;
  wc.hIcon = static_cast<HICON>(LoadImageW(instance_, MAKEINTRESOURCEW(IDI_APP), IMAGE_ICON,
                                           GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), 0));
  wc.hIconSm = static_cast<HICON>(LoadImageW(instance_, MAKEINTRESOURCEW(IDI_APP), IMAGE_ICON,
                                             GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
  Register(wc);

  WNDCLASSEXW app{};
  app.cbSize = sizeof app;
  app.lpfnWndProc = Procedure<&TForm_anamen::ApplicationMessage>;
  app.hInstance = instance_;
  app.lpszClassName = kApplicationClass;
  app.hIcon = wc.hIcon;
  app.hIconSm = wc.hIconSm;
  Register(app);

  // The sign-in face is painted with the scene; its window is the click target.
  WNDCLASSEXW giris{};
  giris.cbSize = sizeof giris;
  giris.lpfnWndProc = Procedure<&TForm_anamen::GirisMessage>;
  giris.hInstance = instance_;
  giris.hCursor = wc.hCursor;
  giris.lpszClassName = L"TsSpeedButton";
  Register(giris);
}

// The application window first, then the form it owns, centred on the
// screen (not the work area) when first shown.
void TForm_anamen::CreateWindows() {
  const int screenWidth = GetSystemMetrics(SM_CXSCREEN), screenHeight = GetSystemMetrics(SM_CYSCREEN);
  applicationWindow_ = CreateWindowExW(0, kApplicationClass, ToWide(kApplicationTitle).c_str(), kApplicationStyle,
                                       screenWidth / 2, screenHeight / 2, 0, 0, nullptr, nullptr, instance_, this);
  if (!applicationWindow_) throw LastWin32Error("CreateWindowExW", kCannotMake);

  RECT outer{0, 0, Scale(kClient.cx), Scale(kClient.cy)};
  AdjustWindowRectEx(&outer, kStyle, FALSE, 0);
  const int width = outer.right - outer.left, height = outer.bottom - outer.top;
  const int x = std::max(0, (screenWidth - width) / 2);
  const int y = std::max(0, (screenHeight - height) / 2);
  CreateWindowExW(0, kClassName, kCaption, kStyle, x, y, width, height, applicationWindow_, nullptr, instance_, this);
  if (!hwnd_) throw LastWin32Error("CreateWindowExW", kCannotMake);
}

HWND TForm_anamen::MakeControl(const wchar_t* windowClass, const std::wstring& text, DWORD style,
                               const RECT& place, int id, HFONT font) {
  // The window kinds of our own get the form's object at their creation.
  HWND h = CreateWindowExW(0, windowClass, text.c_str(), WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | style,
                           place.left, place.top, place.right - place.left, place.bottom - place.top, hwnd_,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance_, this);
  if (!h) throw LastWin32Error("CreateWindowExW", kCannotMake);
  SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(font ? font : windowFont_.Get()), FALSE);
  return h;
}

void TForm_anamen::CreateControls() {
  // In stacking order, bottom first; every control with a window of its own
  // lies above the painted pictures and labels. The sign-in button carries
  // its name as text for screen readers; its face is the scene's.
  btn_giris = MakeControl(L"TsSpeedButton", AnamenScene::TextOf(Painted::btn_giris), 0,
                          scene_.PlaceOf(Painted::btn_giris), IDC_BTN_GIRIS, nullptr);
  edit_kuladi = MakeControl(L"Edit", L"", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, Scaled(kKuladi, dpi_),
                            IDC_EDIT_KULADI, editFont_.Get());
  edit_sifre = MakeControl(L"Edit", L"", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | ES_PASSWORD, Scaled(kSifre, dpi_),
                           IDC_EDIT_SIFRE, editFont_.Get());
  SendMessageW(edit_sifre, EM_SETPASSWORDCHAR, L'?', 0);
  // No length limit: 0 lifts the edit control's own limit of 32,767.
  for (HWND edit : {edit_kuladi, edit_sifre}) SendMessageW(edit, EM_SETLIMITTEXT, 0, 0);
  ReservePasswordBuffers();
  chb_hatirla = MakeControl(L"Button", kHatirlaText, WS_TABSTOP | BS_CHECKBOX, Scaled(kHatirla, dpi_), IDC_CHB_HATIRLA,
                            checkFont_.Get());
  // The radio buttons show no caption; their text is the name a screen reader
  // says, kept from being drawn by RadioProc.
  rb_chrome = MakeControl(L"Button", kChromeName, WS_TABSTOP | WS_GROUP | BS_RADIOBUTTON, Scaled(kChrome, dpi_),
                          IDC_RB_CHROME, nullptr);
  rb_mozilla = MakeControl(L"Button", kMozillaName, BS_RADIOBUTTON, Scaled(kMozilla, dpi_), IDC_RB_MOZILLA, nullptr);
  SetWindowSubclass(rb_chrome, RadioProc, 1, reinterpret_cast<DWORD_PTR>(this));
  SetWindowSubclass(rb_mozilla, RadioProc, 1, reinterpret_cast<DWORD_PTR>(this));
  CheckBrowser(rb_chrome);

  // Later ones above earlier ones, whatever order the system links them in.
  for (HWND h : {btn_giris, edit_kuladi, edit_sifre, chb_hatirla, rb_chrome, rb_mozilla})
    SetWindowPos(h, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  DescribeToReaders();
  lastFocus_ = edit_kuladi;
  // The window is driven by the keyboard from its first moment: the focus
  // rectangle and the access keys show from the start, not only after a
  // key has been pressed.
  SendMessageW(hwnd_, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS | UISF_HIDEACCEL), 0);
}

// Readers are told each control by the name a user sees on it or beside it
// and by its true kind; the painted parts are the form's own children.
void TForm_anamen::DescribeToReaders() {
  const int ids[] = {IDC_IMAGE1, IDC_BTN_GIRIS, IDC_IMAGE2, IDC_IMAGE3, IDC_HOTSPOTIMAGE2, IDC_SLABEL1, IDC_SLABEL2};
  std::array<PaintedChild, kPainted.size()> painted{};
  size_t count = 0;
  for (size_t i = 0; i < kPainted.size(); ++i) {
    const Painted part = kPainted[i];
    if (part == Painted::btn_giris) continue;  // it has its window
    const bool label = part == Painted::sLabel1 || part == Painted::sLabel2;
    // The pictures only decorate: the browser pictures' names are already
    // the radio buttons' own, and the background and the logo say nothing.
    painted[count++] = {.id = ids[i],
                        .place = scene_.PlaceOf(part),
                        .fillsClient = part == Painted::Image1,
                        .role = label ? ROLE_SYSTEM_STATICTEXT : ROLE_SYSTEM_GRAPHIC,
                        .name = label ? AnamenScene::TextOf(part) : nullptr};
  }
  const DescribedControl controls[] = {
      // The sign-in button is pressed with the mouse or by Enter on the
      // browser choice; it never takes the focus.
      {btn_giris, {.name = AnamenScene::TextOf(Painted::btn_giris), .role = ROLE_SYSTEM_PUSHBUTTON, .focusable = false}},
      // Each edit box is named by the label beside it.
      {edit_kuladi, {.name = AnamenScene::TextOf(Painted::sLabel1), .role = ROLE_SYSTEM_TEXT}},
      {edit_sifre, {.name = AnamenScene::TextOf(Painted::sLabel2), .role = ROLE_SYSTEM_TEXT}},
      {chb_hatirla, {.name = kHatirlaText, .role = ROLE_SYSTEM_CHECKBUTTON}},
      {rb_chrome, {.name = kChromeName, .role = ROLE_SYSTEM_RADIOBUTTON}},
      {rb_mozilla, {.name = kMozillaName, .role = ROLE_SYSTEM_RADIOBUTTON}},
  };
  readers_.Describe(std::span(painted.data(), count), controls);
}
