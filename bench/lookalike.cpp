// The benchmark's look-alike floor: the bare floor's work (floor.cpp: one
// mutex, three GETs over one WinHTTP session, one ODBC connection, Enter on
// the browser choice signs in and starts the browser) with the launcher's
// look and none of its logic. The launcher's manifest and icon (themed
// common controls), a hidden application window owning the form, four
// fonts, the scene (background, pictures, labels) prepared once as one
// bitmap and painted by the form behind its five controls, the transparent
// ones showing it through a brush. Same arguments as the bare floor.
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>
#include <winhttp.h>
#include <sql.h>
#include <sqlext.h>

#include <cstdlib>
#include <string>

namespace {
// Draws the form's fixed look once into a bitmap and reuses it for every paint, while the message
// loop runs the network and database work on the same thread. wWinMain sets dpi first, since S
// scales the layout by it, then creates the windows and fonts, and calls PrepareScene before
// anything is shown. Proc copies the bitmap on WM_PAINT and lends it as a brush to the controls
// that let it show through. The first activation posts WM_APP, which runs Handshake; SignIn later
// uses the connection and address it left behind.
HWND window, kuladi, sifre, hatirla, chrome, mozilla;
HBITMAP scene;
HBRUSH behind;
// Heights at 96 dpi: 11 for the form and radio buttons, 16 for the painted labels, 16 for the
// edits, 13 for the check box. Controls do not own the font they are given, so these live as long
// as the process.
HFONT fonts[4];
int dpi = 96;
SQLHENV env;
SQLHDBC dbc;
int argCount;
wchar_t** args;
std::string webBase;

// Scales a length laid out for 96 dpi, rounding to the nearest pixel: 15 at 120 dpi is 18.75 and
// becomes 19.
int S(int v) { return MulDiv(v, dpi, 96); }

// Sends the URL with a scrambled tick number at its end and undoes the same XOR on the body. An
// empty result means that the request failed or that the body was empty.
std::string Get(HINTERNET session, const wchar_t* url) {
  std::wstring full = url;
  for (char c : std::to_string(GetTickCount() % 123654)) full += static_cast<wchar_t>(c ^ _wtoi(args[1]));
  URL_COMPONENTS cracked{sizeof cracked};
  // The path pointer leads into full, which must therefore outlive the call that opens the
  // request.
  cracked.dwHostNameLength = cracked.dwUrlPathLength = static_cast<DWORD>(-1);
  WinHttpCrackUrl(full.c_str(), 0, 0, &cracked);
  std::wstring host(cracked.lpszHostName, cracked.dwHostNameLength);
  HINTERNET connection = WinHttpConnect(session, host.c_str(), cracked.nPort, 0);
  HINTERNET request = WinHttpOpenRequest(connection, L"GET", cracked.lpszUrlPath, nullptr, nullptr, nullptr,
                                         WINHTTP_FLAG_ESCAPE_DISABLE | WINHTTP_FLAG_ESCAPE_DISABLE_QUERY);
  WinHttpAddRequestHeaders(request, L"Accept: text/html, */*", static_cast<DWORD>(-1), WINHTTP_ADDREQ_FLAG_ADD);
  std::string body;
  if (WinHttpSendRequest(request, nullptr, 0, nullptr, 0, 0, 0) && WinHttpReceiveResponse(request, nullptr)) {
    char buffer[8192];
    DWORD read = 0;
    while (WinHttpReadData(request, buffer, sizeof buffer, &read) && read) body.append(buffer, read);
  }
  WinHttpCloseHandle(request);
  WinHttpCloseHandle(connection);
  for (char& c : body) c = static_cast<char>(c ^ _wtoi(args[1]));
  return body;
}

// The order matters: the second body is the connection text that SQLDriverConnectW needs, and the
// third becomes webBase for SignIn. All of it blocks the window's thread.
void Handshake() {
  HINTERNET session = WinHttpOpen(L"Mozilla/3.0 (compatible; Indy Library)", WINHTTP_ACCESS_TYPE_NO_PROXY,
                                  nullptr, nullptr, 0);
  Get(session, args[2]);
  const std::string text = Get(session, args[3]);
  const std::wstring wide(text.begin(), text.end());
  SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
  SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
  SQLDriverConnectW(dbc, nullptr, const_cast<SQLWCHAR*>(reinterpret_cast<const SQLWCHAR*>(wide.c_str())), SQL_NTS,
                    nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
  webBase = Get(session, args[4]);
  WinHttpCloseHandle(session);
}

// Runs the procedure from args[6] with the two edit texts, reads the first column of the first row
// as the reply, starts the browser with the id from it and ends the message loop.
void SignIn() {
  wchar_t user[256] = {}, password[256] = {}, sonuc[256] = {};
  GetWindowTextW(kuladi, user, 256);
  GetWindowTextW(sifre, password, 256);
  SQLHSTMT statement;
  SQLAllocHandle(SQL_HANDLE_STMT, dbc, &statement);
  SQLLEN userLength = SQL_NTS, passwordLength = SQL_NTS, got = 0;
  SQLBindParameter(statement, 1, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR, 255, 0, user, 0, &userLength);
  SQLBindParameter(statement, 2, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR, 255, 0, password, 0, &passwordLength);
  std::wstring call = L"{call " + std::wstring(args[6]) + L"(?,?)}";
  SQLExecDirectW(statement, reinterpret_cast<SQLWCHAR*>(call.data()), SQL_NTS);
  if (SQL_SUCCEEDED(SQLFetch(statement))) SQLGetData(statement, 1, SQL_C_WCHAR, sonuc, sizeof sonuc, &got);
  SQLFreeHandle(SQL_HANDLE_STMT, statement);
  std::string reply(sonuc, sonuc + wcslen(sonuc));
  // "OK|S-1|x" gives "S-1|x", as only the first bar separates; a reply without a bar is used
  // whole.
  const std::string id = reply.substr(reply.find('|') + 1);
  const std::string page = " --app=" + webBase + "/Services/Oturum.aspx?Session=" + id;
  const std::wstring browser = args[5];
  ShellExecuteA(window, "open", std::string(browser.begin(), browser.end()).c_str(), page.c_str(), nullptr,
                SW_SHOWNORMAL);
  PostQuitMessage(0);
}

// The negative height asks for the character height without internal leading, so 16 at 120 dpi
// becomes -20. The caller owns the font.
HFONT Face(int pixels, bool bold = false) {
  LOGFONTW lf{};
  lf.lfHeight = -S(pixels);
  lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfQuality = CLEARTYPE_QUALITY;
  lstrcpyW(lf.lfFaceName, L"Verdana");
  return CreateFontIndirectW(&lf);
}

// Fills without an outline, because the null pen is selected. round is the width and height of the
// corner ellipse: 0 gives square corners, and 22 on a 22 by 22 box gives a disc. The brush must be
// out of the DC before it is deleted.
void Box(HDC dc, int l, int t, int r, int b, COLORREF fill, int round) {
  HBRUSH brush = CreateSolidBrush(fill);
  HGDIOBJ old = SelectObject(dc, brush);
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
  RoundRect(dc, S(l), S(t), S(r), S(b), S(round), S(round));
  SelectObject(dc, oldPen);
  SelectObject(dc, old);
  DeleteObject(brush);
}

// DT_VCENTER works only together with DT_SINGLELINE, which is added here for every caller. The
// background mode is left as the caller set it.
void Words(HDC dc, const wchar_t* text, int l, int t, int r, int b, HFONT font, COLORREF colour, UINT format) {
  HGDIOBJ old = SelectObject(dc, font);
  SetTextColor(dc, colour);
  RECT rect{S(l), S(t), S(r), S(b)};
  DrawTextW(dc, text, -1, &rect, format | DT_SINGLELINE | DT_NOPREFIX);
  SelectObject(dc, old);
}

// The whole scene once, in the form's client coordinates: a gradient with two
// panels, the sign-in face, the browser pictures, a logo, the two labels.
void PrepareScene() {
  HDC screen = GetDC(window);
  // Made compatible with the screen DC: a fresh memory DC holds a monochrome bitmap, and one
  // compatible with that would have no colours.
  scene = CreateCompatibleBitmap(screen, S(709), S(555));
  HDC dc = CreateCompatibleDC(screen);
  HGDIOBJ old = SelectObject(dc, scene);
  // The gradient takes 16-bit channels, so each 8-bit colour value is shifted up by eight: 206
  // becomes 52736.
  TRIVERTEX ends[2] = {{0, 0, 206 << 8, 228 << 8, 248 << 8, 0}, {S(709), S(555), 188 << 8, 210 << 8, 239 << 8, 0}};
  // The two numbers are indexes into ends, the upper left and lower right corners.
  GRADIENT_RECT whole{0, 1};
  GdiGradientFill(dc, ends, 2, &whole, 1, GRADIENT_FILL_RECT_V);
  SetBkMode(dc, TRANSPARENT);
  Box(dc, 196, 58, 508, 118, RGB(255, 255, 255), 20);
  Box(dc, 140, 168, 566, 496, RGB(255, 255, 255), 24);
  // The sign-in face is only painted; no button window lies over it, and signing in goes through
  // Enter in the message loop.
  Box(dc, 184, 440, 529, 478, RGB(0, 102, 204), 0);
  HFONT bold = Face(18, true), small = Face(13, true);
  Words(dc, L"Giri\x015F", 184, 440, 529, 478, bold, RGB(255, 255, 255), DT_CENTER | DT_VCENTER);
  Box(dc, 241, 75, 263, 97, RGB(52, 168, 83), 22);
  Words(dc, L"Chrome", 268, 72, 329, 105, small, RGB(60, 60, 60), DT_LEFT | DT_VCENTER);
  Box(dc, 377, 75, 399, 97, RGB(230, 96, 0), 22);
  Words(dc, L"Mozilla", 404, 72, 481, 105, small, RGB(60, 60, 60), DT_LEFT | DT_VCENTER);
  Box(dc, 198, 185, 288, 251, RGB(20, 138, 255), 28);
  Words(dc, L"TOVIRA", 152, 257, 553, 285, bold, RGB(0, 80, 160), DT_CENTER | DT_TOP);
  Words(dc, L"Kullan\x0131\x0063\x0131 Ad\x0131", 176, 324, 400, 342, fonts[1], RGB(0x00, 0x80, 0xFF), DT_LEFT);
  Words(dc, L"\x015E" L"ifre", 176, 356, 400, 374, fonts[1], RGB(0x00, 0x80, 0xFF), DT_LEFT);
  DeleteObject(bold);
  DeleteObject(small);
  // A bitmap can be selected into one DC at a time, so it is released here before WM_PAINT selects
  // it into its own.
  SelectObject(dc, old);
  DeleteDC(dc);
  ReleaseDC(window, screen);
  // Made last, when the drawing is complete. Its pattern is as large as the client area, so inside
  // the form it does not repeat.
  behind = CreatePatternBrush(scene);
}

LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  static bool activated = false;
  if (message == WM_ACTIVATE && LOWORD(wParam) != WA_INACTIVE) {
    // The posted message is handled after activation has finished, so the form can appear before
    // Handshake blocks the thread.
    if (!activated) PostMessageW(hwnd, WM_APP, 0, 0);
    // Later activations move the focus only when no window of this thread holds it. Returning 0
    // skips the default handling, which would give the focus to the form itself.
    if (!activated || !GetFocus()) SetFocus(kuladi);
    activated = true;
    return 0;
  } else if (message == WM_APP) {
    // Paints what is still pending now, since no paint message is handled during the requests.
    UpdateWindow(hwnd);
    Handshake();
  } else if (message == WM_ERASEBKGND) {
    // Reports the background as erased. WM_PAINT covers it with the scene, and filling it with the
    // class brush first would flicker.
    return 1;
  } else if (message == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    HDC from = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(from, scene);
    const RECT& r = ps.rcPaint;
    // Scene and client area share their coordinates, so the invalid rectangle serves as both
    // source and target.
    BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, from, r.left, r.top, SRCCOPY);
    SelectObject(from, old);
    DeleteDC(from);
    EndPaint(hwnd, &ps);
    return 0;
  } else if (message == WM_CTLCOLORSTATIC) {
    HDC dc = reinterpret_cast<HDC>(wParam);
    RECT r;
    GetWindowRect(reinterpret_cast<HWND>(lParam), &r);
    // Turns the control's screen rectangle into form coordinates, treating it as two points.
    MapWindowPoints(nullptr, hwnd, reinterpret_cast<POINT*>(&r), 2);
    SetBkMode(dc, TRANSPARENT);
    // Shifts the pattern so that it lines up with the form behind the control. At 96 dpi the check
    // box at 296, 400 gets the origin -296, -400, and its own pixel 0, 0 shows scene pixel 296,
    // 400.
    SetBrushOrgEx(dc, -r.left, -r.top, nullptr);
    return reinterpret_cast<LRESULT>(behind);
  } else if (message == WM_CLOSE) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// Takes 96 dpi layout values and scales them itself, so callers must not pass values that went
// through S. The form must already exist as the parent.
HWND Child(const wchar_t* cls, const wchar_t* text, DWORD style, int x, int y, int w, int h, int id, HFONT font) {
  HWND made = CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, S(x), S(y), S(w), S(h), window,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
  SendMessageW(made, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  return made;
}
}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  args = CommandLineToArgvW(GetCommandLineW(), &argCount);
  // Seven counts the program name and the six arguments.
  if (argCount < 7) return 2;
  CreateMutexA(nullptr, FALSE, "Olvandir");
  // Must directly follow CreateMutexA, before another call can change the last error. A second
  // instance leaves here with 0.
  if (GetLastError() == ERROR_ALREADY_EXISTS) return 0;
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_STANDARD_CLASSES};
  InitCommonControlsEx(&icc);
  HDC screen = GetDC(nullptr);
  // Has to come before the first use of S, Face or Child, or sizes would mix two scales.
  dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  HICON big = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON, GetSystemMetrics(SM_CXICON),
                                            GetSystemMetrics(SM_CYICON), 0));
  HICON small = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON,
                                              GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
  WNDCLASSEXW wc{sizeof wc, 0, Proc, 0, 0, instance, big, LoadCursorW(nullptr, IDC_ARROW),
                 reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1), nullptr, L"TForm_anamen", small};
  RegisterClassExW(&wc);
  WNDCLASSEXW app{sizeof app, 0, DefWindowProcW, 0, 0, instance, big, nullptr, nullptr, nullptr, L"TApplication", small};
  RegisterClassExW(&app);
  const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  // A zero-sized owner in the middle of the screen. An owned window gets no taskbar button of its
  // own, so the button belongs to this one.
  HWND owner = CreateWindowExW(0, L"TApplication", L"Tovira B2b", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
                               sw / 2, sh / 2, 0, 0, nullptr, nullptr, instance, nullptr);
  constexpr DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
  // The client area, scaled before the frame is added: at 144 dpi it is 1064 by 833.
  RECT outer{0, 0, S(709), S(555)};
  AdjustWindowRectEx(&outer, style, FALSE, 0);
  const int w = outer.right - outer.left, h = outer.bottom - outer.top;
  window = CreateWindowExW(0, L"TForm_anamen", L"Tovira B2b v.5.2", style, (sw - w) / 2, (sh - h) / 2, w, h, owner,
                           nullptr, instance, nullptr);
  for (int i = 0; i < 4; ++i) fonts[i] = Face(i == 0 ? 11 : i == 3 ? 13 : 16);
  SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(fonts[0]), FALSE);
  kuladi = Child(L"Edit", L"", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 296, 318, 233, 31, 108, fonts[2]);
  sifre = Child(L"Edit", L"", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | ES_PASSWORD, 296, 352, 233, 31, 109, fonts[2]);
  hatirla = Child(L"Button", L"Beni Hat\x0131rla", WS_TABSTOP | BS_AUTOCHECKBOX, 296, 400, 115, 17, 110, fonts[3]);
  // WS_GROUP opens the radio group and the next button joins it by leaving the style out, so
  // checking one clears the other.
  chrome = Child(L"Button", L"", WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 216, 80, 15, 17, 111, fonts[0]);
  mozilla = Child(L"Button", L"", BS_AUTORADIOBUTTON, 352, 80, 15, 17, 112, fonts[0]);
  SendMessageW(chrome, BM_SETCHECK, BST_CHECKED, 0);
  // Needs the form for its DC and fonts[1] for the labels, and must finish before ShowWindow,
  // because the first paint already uses the scene and the brush.
  PrepareScene();
  // Shown without activation, so that the form receives the first activation, which starts the
  // handshake.
  ShowWindow(owner, SW_SHOWNA);
  ShowWindow(window, SW_SHOW);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    // Both keys are caught before IsDialogMessageW, which would turn them into dialog commands.
    // Enter signs in only while the first radio button has the focus.
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) PostQuitMessage(0);
    else if (msg.message == WM_KEYDOWN && msg.wParam == VK_RETURN && msg.hwnd == chrome) SignIn();
    else if (!IsDialogMessageW(window, &msg)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  // The connection has to be closed before its handle is freed, and that handle before the
  // environment.
  SQLDisconnect(dbc);
  SQLFreeHandle(SQL_HANDLE_DBC, dbc);
  SQLFreeHandle(SQL_HANDLE_ENV, env);
  return 0;
}
