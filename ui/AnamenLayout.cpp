// The login window's registration and layout: its classes, the application
// window, the form, its controls in their places and stacking, fonts and
// pictures (made with window/, as the updater's window is).
#include "ui/Anamen.h"

#include <commctrl.h>
#include <oleacc.h>

#include <array>
#include <span>

#include "context/Product.h"
#include "ui/AnamenIds.h"

namespace {

constexpr wchar_t kClassName[] = L"TForm_anamen";
constexpr wchar_t kApplicationClass[] = L"TApplication";
constexpr wchar_t kGirisClass[] = L"TsSpeedButton";
constexpr wchar_t kFace[] = L"Verdana";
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

}  // namespace

TForm_anamen::TForm_anamen(HINSTANCE instance, IApplication& application, IMessages& messages)
    : BaseWindow(instance, "Cannot make the login window"), application_(application), messages_(messages) {}

// The windows go with the process: the system destroys a thread's windows
// when the thread ends. Destroying the visible window here would only wait
// for the display to withdraw it (about 2 s under Wine's X driver). They are
// detached (the form by BaseWindow), so that no message reaching them later
// finds the freed object.
TForm_anamen::~TForm_anamen() {
  for (HWND window : {applicationWindow_, btn_giris}) Detach(window);
  for (HWND radio : {rb_chrome, rb_mozilla})
    if (radio) RemoveWindowSubclass(radio, RadioProc, 1);
}

void TForm_anamen::Create(AnamenPresenter& presenter) {
  presenter_ = &presenter;
  PrepareDisplay(ICC_STANDARD_CLASSES);
  RegisterClasses();
  CreateWindows();
  windowFont_ = MakeFont(11, kFace);
  labelFont_ = MakeFont(16, kFace);
  editFont_ = MakeFont(16, kFace);
  checkFont_ = MakeFont(13, kFace);
  SendMessageW(hwnd_, WM_SETFONT, reinterpret_cast<WPARAM>(windowFont_.Get()), FALSE);
  scene_.Prepare(dpi_, labelFont_.Get());
  RECT client;
  GetClientRect(hwnd_, &client);
  scene_.SetClientSize({client.right, client.bottom});
  CreateControls();
  PrepareBehind();
  Guarded([&] { presenter_->FormCreate(); });
}

void TForm_anamen::RegisterClasses() {
  WNDCLASSEXW wc = MainClassOf<&TForm_anamen::FormMessage>(kClassName);
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.hIcon = static_cast<HICON>(LoadImageW(instance_, MAKEINTRESOURCEW(IDI_APP), IMAGE_ICON,
                                           GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), 0));
  wc.hIconSm = static_cast<HICON>(LoadImageW(instance_, MAKEINTRESOURCEW(IDI_APP), IMAGE_ICON,
                                             GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
  Register(wc);

  WNDCLASSEXW app = ClassOf<&TForm_anamen::ApplicationMessage>(kApplicationClass);
  app.hIcon = wc.hIcon;
  app.hIconSm = wc.hIconSm;
  Register(app);

  // The sign-in face is painted with the scene; its window is the click target.
  WNDCLASSEXW giris = ClassOf<&TForm_anamen::GirisMessage>(kGirisClass);
  giris.hCursor = wc.hCursor;
  Register(giris);
}

// The application window first, then the form it owns, centred on the
// screen (not the work area) when first shown.
void TForm_anamen::CreateWindows() {
  const POINT middle{GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2};
  applicationWindow_ = MakeWindow(kApplicationClass, ToWide(kApplicationTitle).c_str(), kApplicationStyle,
                                  RECT{middle.x, middle.y, middle.x, middle.y}, nullptr);
  MakeWindow(kClassName, kCaption, kStyle, CentredOnScreen(kClient, kStyle), applicationWindow_);
}

HWND TForm_anamen::AddControl(const wchar_t* windowClass, const wchar_t* text, DWORD style, const RECT& place, int id,
                              HFONT font) {
  return MakeControl(windowClass, text, WS_CLIPSIBLINGS | style, place, id, font ? font : windowFont_.Get());
}

void TForm_anamen::CreateControls() {
  // In stacking order, bottom first; every control with a window of its own
  // lies above the painted pictures and labels. The sign-in button carries
  // its name as text for screen readers; its face is the scene's.
  btn_giris = AddControl(kGirisClass, AnamenScene::TextOf(Painted::btn_giris), 0, scene_.PlaceOf(Painted::btn_giris),
                         IDC_BTN_GIRIS, nullptr);
  edit_kuladi = AddControl(L"Edit", L"", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, Scaled(kKuladi, dpi_),
                           IDC_EDIT_KULADI, editFont_.Get());
  edit_sifre = AddControl(L"Edit", L"", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | ES_PASSWORD, Scaled(kSifre, dpi_),
                          IDC_EDIT_SIFRE, editFont_.Get());
  SendMessageW(edit_sifre, EM_SETPASSWORDCHAR, L'?', 0);
  // No length limit: 0 lifts the edit control's own limit of 32,767.
  for (HWND edit : {edit_kuladi, edit_sifre}) SendMessageW(edit, EM_SETLIMITTEXT, 0, 0);
  ReservePasswordBuffers();
  chb_hatirla = AddControl(L"Button", kHatirlaText, WS_TABSTOP | BS_CHECKBOX, Scaled(kHatirla, dpi_), IDC_CHB_HATIRLA,
                           checkFont_.Get());
  // The radio buttons show no caption; their text is the name a screen reader
  // says, kept from being drawn by RadioProc.
  rb_chrome = AddControl(L"Button", kChromeName, WS_TABSTOP | WS_GROUP | BS_RADIOBUTTON, Scaled(kChrome, dpi_),
                         IDC_RB_CHROME, nullptr);
  rb_mozilla = AddControl(L"Button", kMozillaName, BS_RADIOBUTTON, Scaled(kMozilla, dpi_), IDC_RB_MOZILLA, nullptr);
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
