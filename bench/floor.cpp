// The benchmark's floor: the least a static Win32 program must do to do the
// launcher's work. One mutex, one window of the launcher's size and style with
// the same kinds of controls, three GETs over one WinHTTP session, one ODBC
// connection; Enter on the browser choice calls the sign-in procedure and
// starts the browser. Arguments: key-high-byte version-url connection-url
// web-base-url browser-path procedure.
#include <windows.h>
#include <shellapi.h>
#include <winhttp.h>
#include <sql.h>
#include <sqlext.h>

#include <cstdlib>
#include <string>

namespace {
// Builds the window, then lets the message loop drive the work on that one thread. The first
// activation posts WM_APP, and Proc answers it with Handshake, which uses Get for the three
// requests and leaves the open connection in dbc and the decoded address in webBase. SignIn reads
// both, so it depends on Handshake having run. The loop looks at Escape and Enter itself before
// dialog handling gets them.
HWND window, kuladi, sifre, chrome;
SQLHENV env;
SQLHDBC dbc;
int argCount;
wchar_t** args;
std::string webBase;

// Returns the body XORed with the number in args[1], the same operation that scrambles the digits
// added to the URL. A request that fails gives an empty string, and a read that fails midway gives
// the part that arrived.
std::string Get(HINTERNET session, const wchar_t* url) {
  std::wstring full = url;
  // The number lies between 0 and 123653 and changes with the tick count. A tick of 123700 gives
  // "46", which a key of 1 turns into "57".
  for (char c : std::to_string(GetTickCount() % 123654)) full += static_cast<wchar_t>(c ^ _wtoi(args[1]));
  URL_COMPONENTS cracked{sizeof cracked};
  // Only host and path are asked for. lpszUrlPath points into full and runs to its terminator, so
  // the request carries the path with the scrambled digits at its end.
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
  // The cast keeps the low eight bits, so only the key's low byte affects the body.
  for (char& c : body) c = static_cast<char>(c ^ _wtoi(args[1]));
  return body;
}

void Handshake() {
  HINTERNET session = WinHttpOpen(L"Mozilla/3.0 (compatible; Indy Library)", WINHTTP_ACCESS_TYPE_NO_PROXY,
                                  nullptr, nullptr, 0);
  Get(session, args[2]);  // the version text, only asked for
  const std::string text = Get(session, args[3]);
  const std::wstring wide(text.begin(), text.end());
  SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
  // The ODBC version must be set before a connection handle is allocated from the environment, or
  // that allocation fails. The value travels in the pointer argument itself.
  SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
  SQLDriverConnectW(dbc, nullptr, const_cast<SQLWCHAR*>(reinterpret_cast<const SQLWCHAR*>(wide.c_str())), SQL_NTS,
                    nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
  webBase = Get(session, args[4]);
  WinHttpCloseHandle(session);
}

void SignIn() {
  wchar_t user[256] = {}, password[256] = {}, sonuc[256] = {};
  GetWindowTextW(kuladi, user, 256);
  GetWindowTextW(sifre, password, 256);
  SQLHSTMT statement;
  SQLAllocHandle(SQL_HANDLE_STMT, dbc, &statement);
  // SQL_NTS marks both inputs as null-terminated. Binding stores addresses only, so texts and
  // lengths must stay alive until SQLExecDirectW has run.
  SQLLEN userLength = SQL_NTS, passwordLength = SQL_NTS, got = 0;
  SQLBindParameter(statement, 1, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR, 255, 0, user, 0, &userLength);
  SQLBindParameter(statement, 2, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR, 255, 0, password, 0, &passwordLength);
  std::wstring call = L"{call " + std::wstring(args[6]) + L"(?,?)}";
  SQLExecDirectW(statement, reinterpret_cast<SQLWCHAR*>(call.data()), SQL_NTS);
  // Without a row sonuc stays zeroed and the reply is empty. The buffer size is given in bytes,
  // not characters.
  if (SQL_SUCCEEDED(SQLFetch(statement))) SQLGetData(statement, 1, SQL_C_WCHAR, sonuc, sizeof sonuc, &got);
  SQLFreeHandle(SQL_HANDLE_STMT, statement);
  std::string reply(sonuc, sonuc + wcslen(sonuc));
  // Takes what follows the first bar: "OK|S-1" gives "S-1". Without a bar, npos + 1 wraps to 0 and
  // the whole reply is the id.
  const std::string id = reply.substr(reply.find('|') + 1);
  const std::string page = " --app=" + webBase + "/Services/Oturum.aspx?Session=" + id;
  const std::wstring browser = args[5];
  ShellExecuteA(window, "open", std::string(browser.begin(), browser.end()).c_str(), page.c_str(), nullptr,
                SW_SHOWNORMAL);
  PostQuitMessage(0);
}

LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  static bool activated = false;
  if (message == WM_ACTIVATE && LOWORD(wParam) != WA_INACTIVE) {
    // Posted, not called, so that activation finishes before the blocking requests start.
    if (!activated) PostMessageW(hwnd, WM_APP, 0, 0);
    if (!activated || !GetFocus()) SetFocus(kuladi);
    activated = true;
    return 0;
  } else if (message == WM_APP) {
    UpdateWindow(hwnd);
    Handshake();
  } else if (message == WM_CLOSE) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

HWND Child(const wchar_t* cls, const wchar_t* text, DWORD style, int x, int y, int w, int h, int id) {
  return CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, window,
                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
}
}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  args = CommandLineToArgvW(GetCommandLineW(), &argCount);
  if (argCount < 7) return 2;
  CreateMutexA(nullptr, FALSE, "Olvandir");
  if (GetLastError() == ERROR_ALREADY_EXISTS) return 0;
  WNDCLASSW wc{0, Proc, 0, 0, instance, nullptr, LoadCursorW(nullptr, IDC_ARROW),
               reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1), nullptr, L"TForm_anamen"};
  RegisterClassW(&wc);
  constexpr DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_CLIPCHILDREN;
  // The rectangle starts as the client area and grows by the frame; left and top turn negative,
  // hence the subtractions below.
  RECT outer{0, 0, 709, 555};
  AdjustWindowRectEx(&outer, style, FALSE, 0);
  window = CreateWindowExW(0, L"TForm_anamen", L"Tovira B2b v.5.2", style, CW_USEDEFAULT, CW_USEDEFAULT,
                           outer.right - outer.left, outer.bottom - outer.top, nullptr, nullptr, instance, nullptr);
  // The c is written as \x0063 because a plain c after \x0131 would be read as one more hex digit.
  Child(L"Static", L"Kullan\x0131\x0063\x0131 Ad\x0131", 0, 176, 324, 101, 18, 106);
  Child(L"Static", L"\x015E" L"ifre", 0, 176, 356, 37, 18, 107);
  kuladi = Child(L"Edit", L"", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 296, 318, 233, 31, 108);
  sifre = Child(L"Edit", L"", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | ES_PASSWORD, 296, 352, 233, 31, 109);
  Child(L"Button", L"Beni Hat\x0131rla", WS_TABSTOP | BS_AUTOCHECKBOX, 296, 400, 115, 17, 110);
  chrome = Child(L"Button", L"", WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 216, 80, 15, 17, 111);
  Child(L"Button", L"", BS_AUTORADIOBUTTON, 352, 80, 15, 17, 112);
  Child(L"Button", L"Giri\x015F", BS_PUSHBUTTON, 184, 440, 345, 38, 102);
  SendMessageW(chrome, BM_SETCHECK, BST_CHECKED, 0);
  ShowWindow(window, SW_SHOW);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) PostQuitMessage(0);
    else if (msg.message == WM_KEYDOWN && msg.wParam == VK_RETURN && msg.hwnd == chrome) SignIn();
    else if (!IsDialogMessageW(window, &msg)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
  // ODBC wants this order: disconnect, free the connection, then free the environment.
  SQLDisconnect(dbc);
  SQLFreeHandle(SQL_HANDLE_DBC, dbc);
  SQLFreeHandle(SQL_HANDLE_ENV, env);
  return 0;
}
