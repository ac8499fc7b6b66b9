// Looks at the running launcher from outside its process and prints what it
// shows as JSON: top-level windows, their controls in z-order (topmost
// first), texts, places, states, the focus, and the icon of message boxes.
//
//   readback.exe [--exe NAME] [--hidden]   walk the windows (default: all visible
//                                          top-level windows of other processes),
//                                          with the screen's size and button-face colour
//   readback.exe --press HWND               click a button (BM_CLICK), e.g. a box's OK
//   readback.exe --pid-of NAME              print the process ids running NAME
//   readback.exe --exit-code-of PATH MS     wait up to MS for a process of the program PATH to
//                                           start, then for its end, and print its exit code
//                                           (a program another one started, out of the test's reach)
//   readback.exe --end NAME                 end every process running NAME (TerminateProcess)
//                                           and wait for each; prints how many
//   readback.exe --close HWND               what the close box does: WM_SYSCOMMAND SC_CLOSE
//   readback.exe --resize HWND W H          give a window that outer size (SetWindowPos)
//   readback.exe --paste HWND COUNT         put COUNT letters on the clipboard and paste them
//                                           into a control (WM_PASTE), as a user's Ctrl+V would
//   readback.exe --undo HWND                undo the last edit of a box (EM_UNDO), as Ctrl+Z would
//   readback.exe --same-text HWND           "true" when the control's text equals the
//                                          UTF-8 text on standard input, else "false"
//
// A password box's text is never printed: its mask character stands for each
// of its characters, so that a window printed by a failing test shows no
// password; --same-text compares it without showing it.
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ToolJson.h"

namespace {

std::string Hex(const void* p) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "\"0x%lx\"", static_cast<unsigned long>(reinterpret_cast<ULONG_PTR>(p)));
  return buf;
}

std::string Num(long long v) { return std::to_string(v); }

std::string Rect(const RECT& r) {
  return "{\"x\":" + Num(r.left) + ",\"y\":" + Num(r.top) + ",\"w\":" + Num(r.right - r.left) +
         ",\"h\":" + Num(r.bottom - r.top) + "}";
}

std::wstring ClassOf(HWND h) {
  wchar_t buf[256] = {};
  GetClassNameW(h, buf, 256);
  return buf;
}

// Set when the program did not answer a message in time (busy in a blocking call).
bool g_unanswered = false;

// Sends with a timeout. Wine may return 0 for an answered message whose
// result is 0, so only a set last error (ERROR_TIMEOUT and the like) counts
// as no answer.
bool Send(HWND h, UINT msg, WPARAM w, LPARAM l, DWORD_PTR* result) {
  SetLastError(0);
  if (SendMessageTimeoutW(h, msg, w, l, SMTO_ABORTIFHUNG, 1000, result)) return true;
  return GetLastError() == 0;
}

// The text the system keeps for a window, read without asking the program.
std::wstring StoredText(HWND h) {
  wchar_t buf[1024] = {};
  const int n = InternalGetWindowText(h, buf, 1024);
  return std::wstring(buf, n > 0 ? n : 0);
}

// WM_GETTEXT through a timeout so a busy program cannot hang the inspection;
// when it does not answer, the text the system keeps is taken instead.
std::wstring TextOf(HWND h) {
  if (g_unanswered) return StoredText(h);
  DWORD_PTR len = 0;
  if (!Send(h, WM_GETTEXTLENGTH, 0, 0, &len)) {
    g_unanswered = true;
    return StoredText(h);
  }
  std::wstring buf(len + 1, L'\0');
  DWORD_PTR got = 0;
  if (!Send(h, WM_GETTEXT, len + 1, reinterpret_cast<LPARAM>(buf.data()), &got)) {
    g_unanswered = true;
    return StoredText(h);
  }
  buf.resize(got);
  return buf;
}

LRESULT Ask(HWND h, UINT msg, WPARAM w = 0, LPARAM l = 0) {
  DWORD_PTR result = 0;
  if (g_unanswered) return 0;  // one unanswered message is enough to know
  if (!Send(h, msg, w, l, &result)) {
    g_unanswered = true;
    return 0;
  }
  return static_cast<LRESULT>(result);
}

std::wstring ExeOf(DWORD pid) {
  HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snap == INVALID_HANDLE_VALUE) return {};
  PROCESSENTRY32W pe{};
  pe.dwSize = sizeof pe;
  std::wstring name;
  for (BOOL ok = Process32FirstW(snap, &pe); ok; ok = Process32NextW(snap, &pe)) {
    if (pe.th32ProcessID == pid) {
      name = pe.szExeFile;
      break;
    }
  }
  CloseHandle(snap);
  return name;
}

std::wstring BaseName(const std::wstring& path) {
  const size_t cut = path.find_last_of(L"\\/");
  return cut == std::wstring::npos ? path : path.substr(cut + 1);
}

// A top-down 32-bit DIB section of w x h pixels.
HBITMAP TopDownDib(HDC dc, int w, int h, void** bits) {
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = w;
  bi.bmiHeader.biHeight = -h;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  return CreateDIBSection(dc, &bi, DIB_RGB_COLORS, bits, nullptr, 0);
}

// The screen pixels of a rectangle (screen coordinates), as 32-bit BGRX.
std::vector<DWORD> Grab(const RECT& r) {
  const int w = r.right - r.left, h = r.bottom - r.top;
  std::vector<DWORD> px(static_cast<size_t>(w) * h);
  if (w <= 0 || h <= 0) return px;
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  void* bits = nullptr;
  HBITMAP bmp = TopDownDib(mem, w, h, &bits);
  HGDIOBJ old = SelectObject(mem, bmp);
  BitBlt(mem, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
  GdiFlush();
  std::copy(static_cast<DWORD*>(bits), static_cast<DWORD*>(bits) + px.size(), px.begin());
  SelectObject(mem, old);
  DeleteObject(bmp);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
  return px;
}

// A system icon drawn on the dialog colour, as the box would show it.
std::vector<DWORD> Reference(LPCWSTR id, int w, int h, COLORREF back) {
  std::vector<DWORD> px(static_cast<size_t>(w) * h);
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  void* bits = nullptr;
  HBITMAP bmp = TopDownDib(mem, w, h, &bits);
  HGDIOBJ old = SelectObject(mem, bmp);
  RECT all{0, 0, w, h};
  HBRUSH brush = CreateSolidBrush(back);
  FillRect(mem, &all, brush);
  DeleteObject(brush);
  if (id) DrawIconEx(mem, 0, 0, LoadIconW(nullptr, id), w, h, 0, nullptr, DI_NORMAL);
  GdiFlush();
  std::copy(static_cast<DWORD*>(bits), static_cast<DWORD*>(bits) + px.size(), px.begin());
  SelectObject(mem, old);
  DeleteObject(bmp);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
  return px;
}

double Distance(const std::vector<DWORD>& a, const std::vector<DWORD>& b) {
  if (a.empty() || a.size() != b.size()) return 1e9;
  double sum = 0;
  for (size_t i = 0; i < a.size(); ++i)
    for (int s = 0; s < 24; s += 8) sum += std::abs(static_cast<int>((a[i] >> s) & 0xFF) - static_cast<int>((b[i] >> s) & 0xFF));
  return sum / (a.size() * 3.0);
}

// Which system icon a message box shows: the pixels of its icon control,
// compared with the system icons drawn here. "none" when it has no icon.
std::string IconOf(HWND dialog) {
  HWND icon = nullptr;
  for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    if (ClassOf(c) == L"Static" && (GetWindowLongW(c, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
      icon = c;
      break;
    }
  }
  if (!icon || !IsWindowVisible(icon) || !Ask(icon, STM_GETICON)) return "\"none\"";
  RECT r;
  GetWindowRect(icon, &r);
  const int w = r.right - r.left, h = r.bottom - r.top;
  // Another window over the icon would make the pixels lie.
  const POINT centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  if (GetAncestor(WindowFromPoint(centre), GA_ROOT) != dialog) return "\"covered\"";
  const std::vector<DWORD> shown = Grab(r);
  const COLORREF back = GetSysColor(COLOR_3DFACE);
  struct Candidate {
    const char* name;
    LPCWSTR id;
  } candidates[] = {{"none", nullptr},
                    {"warning", IDI_WARNING},
                    {"error", IDI_ERROR},
                    {"information", IDI_INFORMATION},
                    {"question", IDI_QUESTION}};
  const char* best = "unknown";
  double bestDistance = 1e18;
  for (const auto& c : candidates) {
    const double d = Distance(shown, Reference(c.id, w, h, back));
    if (d < bestDistance) {
      bestDistance = d;
      best = c.name;
    }
  }
  // A poor match (screen not readable) is reported as such, not guessed.
  if (bestDistance > 40) best = "unknown";
  return std::string("\"") + best + "\"";
}

struct Walk {
  HWND focus = nullptr;
  std::string out;
};

// The character a password box shows for each of its own; 0 for other controls.
wchar_t PasswordMask(HWND c, const std::wstring& cls) {
  if (_wcsicmp(cls.c_str(), L"Edit") != 0) return 0;
  const wchar_t ch = static_cast<wchar_t>(Ask(c, EM_GETPASSWORDCHAR));
  if (ch) return ch;
  return (GetWindowLongW(c, GWL_STYLE) & ES_PASSWORD) ? L'*' : 0;
}

// What a control's text shows on the screen. A password box is asked only
// for its length: a text sent to another process passes through a buffer of
// the program's own, which would leave a copy of the password behind.
std::wstring ShownText(HWND c, const std::wstring& cls) {
  if (const wchar_t mask = PasswordMask(c, cls)) {
    if (g_unanswered) return std::wstring(StoredText(c).size(), mask);
    return std::wstring(static_cast<std::size_t>(Ask(c, WM_GETTEXTLENGTH)), mask);
  }
  return TextOf(c);
}

// Compares a control's text with the one on standard input.
int SameText(HWND c) {
  std::string expected;
  char buf[4096];
  // Binary: in text mode a Ctrl-Z byte would end the input and CR LF lose its CR.
  _setmode(_fileno(stdin), _O_BINARY);
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, stdin)) > 0;) expected.append(buf, n);
  const bool same = TextOf(c) == FromUtf8(expected);
  std::printf("%s\n", g_unanswered ? "unanswered" : same ? "true" : "false");
  return 0;
}

void Control(Walk& walk, HWND parent, HWND c, int z, int depth) {
  RECT wr;
  GetWindowRect(c, &wr);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&wr), 2);
  RECT sr;
  GetWindowRect(c, &sr);
  const LONG style = GetWindowLongW(c, GWL_STYLE);
  const LONG exStyle = GetWindowLongW(c, GWL_EXSTYLE);
  const std::wstring cls = ClassOf(c);
  std::string o = "{\"hwnd\":" + Hex(c) + ",\"z\":" + Num(z) + ",\"class\":" + Json(cls) +
                  ",\"text\":" + Json(ShownText(c, cls)) + ",\"id\":" + Num(GetDlgCtrlID(c)) + ",\"rect\":" + Rect(wr) +
                  ",\"screen\":" + Rect(sr) + ",\"style\":" + Num(static_cast<unsigned long>(style)) +
                  ",\"exstyle\":" + Num(static_cast<unsigned long>(exStyle)) +
                  ",\"visible\":" + (IsWindowVisible(c) ? "true" : "false") +
                  ",\"enabled\":" + (IsWindowEnabled(c) ? "true" : "false") +
                  ",\"tabstop\":" + ((style & WS_TABSTOP) ? "true" : "false") +
                  ",\"focused\":" + (c == walk.focus ? "true" : "false");
  if (_wcsicmp(cls.c_str(), L"Button") == 0) o += ",\"checked\":" + Num(Ask(c, BM_GETCHECK));
  if (_wcsicmp(cls.c_str(), L"Edit") == 0) {
    const wchar_t ch = static_cast<wchar_t>(Ask(c, EM_GETPASSWORDCHAR));
    o += ",\"password_char\":" + Json(ch ? std::wstring(1, ch) : std::wstring());
    o += std::string(",\"masked\":") + (PasswordMask(c, cls) ? "true" : "false");
    o += ",\"limit\":" + Num(static_cast<unsigned long>(Ask(c, EM_GETLIMITTEXT)));
  }
  if (_wcsicmp(cls.c_str(), L"Static") == 0) o += ",\"static_type\":" + Num(style & SS_TYPEMASK);
  LOGFONTW lf{};
  if (HFONT font = reinterpret_cast<HFONT>(Ask(c, WM_GETFONT))) {
    // Font handles are shared objects: the face and height can be read here.
    if (GetObjectW(font, sizeof lf, &lf))
      o += ",\"font\":{\"face\":" + Json(lf.lfFaceName) + ",\"height\":" + Num(lf.lfHeight) + "}";
  }
  o += ",\"children\":[";
  int cz = 0;
  if (depth < 4)
    for (HWND g = GetWindow(c, GW_CHILD); g; g = GetWindow(g, GW_HWNDNEXT)) {
      if (cz) o += ",";
      walk.out.swap(o);
      Control(walk, c, g, cz++, depth + 1);
      walk.out.swap(o);
    }
  o += "]}";
  walk.out += o;
}

void TopLevel(Walk& walk, HWND h) {
  g_unanswered = false;
  DWORD pid = 0;
  const DWORD tid = GetWindowThreadProcessId(h, &pid);
  GUITHREADINFO gui{};
  gui.cbSize = sizeof gui;
  GetGUIThreadInfo(tid, &gui);
  walk.focus = gui.hwndFocus;
  RECT wr, cr;
  GetWindowRect(h, &wr);
  GetClientRect(h, &cr);
  POINT origin{0, 0};
  ClientToScreen(h, &origin);
  const std::wstring cls = ClassOf(h);
  HWND owner = GetWindow(h, GW_OWNER);
  walk.out += "{\"hwnd\":" + Hex(h) + ",\"class\":" + Json(cls) + ",\"caption\":" + Json(TextOf(h)) +
              ",\"pid\":" + Num(pid) + ",\"tid\":" + Num(tid) + ",\"exe\":" + Json(ExeOf(pid)) +
              ",\"rect\":" + Rect(wr) + ",\"client\":" + Rect(cr) + ",\"client_origin\":{\"x\":" +
              Num(origin.x) + ",\"y\":" + Num(origin.y) + "}" +
              ",\"style\":" + Num(static_cast<unsigned long>(GetWindowLongW(h, GWL_STYLE))) +
              ",\"exstyle\":" + Num(static_cast<unsigned long>(GetWindowLongW(h, GWL_EXSTYLE))) +
              ",\"visible\":" + (IsWindowVisible(h) ? "true" : "false") +
              ",\"enabled\":" + (IsWindowEnabled(h) ? "true" : "false") + ",\"owner\":" + Hex(owner) +
              ",\"foreground\":" + (GetForegroundWindow() == h ? "true" : "false") +
              ",\"focus\":" + Hex(gui.hwndFocus) + ",\"active\":" + Hex(gui.hwndActive);
  if (cls == L"#32770") {
    // A message box: its text is the static with id 0xFFFF, else the first text static.
    std::wstring text;
    HWND s = GetDlgItem(h, 0xFFFF);
    if (s) text = TextOf(s);
    for (HWND c = GetWindow(h, GW_CHILD); c && text.empty(); c = GetWindow(c, GW_HWNDNEXT))
      if (ClassOf(c) == L"Static" && (GetWindowLongW(c, GWL_STYLE) & SS_TYPEMASK) != SS_ICON) text = TextOf(c);
    walk.out += ",\"box_text\":" + Json(text) + ",\"icon\":" + IconOf(h);
  }
  walk.out += ",\"controls\":[";
  int z = 0;
  for (HWND c = GetWindow(h, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    if (z) walk.out += ",";
    Control(walk, h, c, z++, 0);
  }
  walk.out += std::string("],\"responding\":") + (g_unanswered ? "false" : "true") + "}";
}

struct Filter {
  std::wstring exe;
  bool hidden = false;
  std::vector<HWND> found;
};

BOOL CALLBACK Collect(HWND h, LPARAM lp) {
  auto& f = *reinterpret_cast<Filter*>(lp);
  DWORD pid = 0;
  GetWindowThreadProcessId(h, &pid);
  if (pid == GetCurrentProcessId()) return TRUE;
  if (!f.hidden && !IsWindowVisible(h)) return TRUE;
  if (!f.exe.empty() && _wcsicmp(BaseName(ExeOf(pid)).c_str(), f.exe.c_str()) != 0) return TRUE;
  f.found.push_back(h);
  return TRUE;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  SetProcessDPIAware();
  Filter filter;
  for (int i = 1; i < argc; ++i) {
    const std::wstring a = argv[i];
    if (a == L"--exe" && i + 1 < argc) {
      filter.exe = argv[++i];
    } else if (a == L"--hidden") {
      filter.hidden = true;
    } else if (a == L"--press" && i + 1 < argc) {
      HWND button = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(wcstoul(argv[++i], nullptr, 0)));
      if (!IsWindow(button)) return 2;
      PostMessageW(button, BM_CLICK, 0, 0);
      return 0;
    } else if (a == L"--same-text" && i + 1 < argc) {
      HWND control = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(wcstoul(argv[++i], nullptr, 0)));
      if (!IsWindow(control)) return 2;
      return SameText(control);
    } else if (a == L"--undo" && i + 1 < argc) {
      // What the box's undo buffer gives back, as Ctrl+Z would.
      HWND control = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(wcstoul(argv[++i], nullptr, 0)));
      if (!IsWindow(control)) return 2;
      DWORD_PTR result = 0;
      return SendMessageTimeoutW(control, EM_UNDO, 0, 0, SMTO_ABORTIFHUNG, 10000, &result) ? 0 : 1;
    } else if (a == L"--close" && i + 1 < argc) {
      HWND window = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(wcstoul(argv[++i], nullptr, 0)));
      if (!IsWindow(window)) return 2;
      PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0);
      return 0;
    } else if (a == L"--resize" && i + 3 < argc) {
      HWND window = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(wcstoul(argv[++i], nullptr, 0)));
      const int w = _wtoi(argv[++i]), h = _wtoi(argv[++i]);
      if (!IsWindow(window)) return 2;
      return SetWindowPos(window, nullptr, 0, 0, w, h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE) ? 0 : 1;
    } else if (a == L"--paste" && i + 2 < argc) {
      HWND control = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(wcstoul(argv[++i], nullptr, 0)));
      const size_t count = wcstoul(argv[++i], nullptr, 10);
      if (!IsWindow(control)) return 2;
      HGLOBAL text = GlobalAlloc(GMEM_MOVEABLE, (count + 1) * sizeof(wchar_t));
      auto* units = static_cast<wchar_t*>(GlobalLock(text));
      std::fill(units, units + count, L'a');
      units[count] = L'\0';
      GlobalUnlock(text);
      if (!OpenClipboard(nullptr)) return 1;
      EmptyClipboard();
      const bool placed = SetClipboardData(CF_UNICODETEXT, text) != nullptr;
      CloseClipboard();
      if (!placed) return 1;
      DWORD_PTR result = 0;
      return SendMessageTimeoutW(control, WM_PASTE, 0, 0, SMTO_ABORTIFHUNG, 10000, &result) ? 0 : 1;
    } else if (a == L"--exit-code-of" && i + 2 < argc) {
      const std::wstring wanted = argv[++i];
      const DWORD limit = wcstoul(argv[++i], nullptr, 10), start = GetTickCount();
      HANDLE process = nullptr;
      while (!process && GetTickCount() - start < limit) {
        HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
        PROCESSENTRY32W pe{};
        pe.dwSize = sizeof pe;
        for (BOOL ok = Process32FirstW(snap, &pe); ok && !process; ok = Process32NextW(snap, &pe)) {
          if (_wcsicmp(BaseName(pe.szExeFile).c_str(), BaseName(wanted).c_str()) != 0) continue;
          HANDLE h = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pe.th32ProcessID);
          if (!h) continue;
          wchar_t path[MAX_PATH];
          DWORD size = MAX_PATH;
          if (QueryFullProcessImageNameW(h, 0, path, &size) && _wcsicmp(path, wanted.c_str()) == 0) process = h;
          else CloseHandle(h);
        }
        CloseHandle(snap);
        if (!process) Sleep(20);
      }
      if (!process) {
        std::printf("null\n");
        return 1;
      }
      WaitForSingleObject(process, INFINITE);
      DWORD code = 0;
      GetExitCodeProcess(process, &code);
      std::printf("%lu\n", code);
      return 0;
    } else if (a == L"--pid-of" && i + 1 < argc) {
      HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
      PROCESSENTRY32W pe{};
      pe.dwSize = sizeof pe;
      std::string out = "[";
      for (BOOL ok = Process32FirstW(snap, &pe); ok; ok = Process32NextW(snap, &pe))
        if (_wcsicmp(BaseName(pe.szExeFile).c_str(), argv[i + 1]) == 0)
          out += (out.size() > 1 ? "," : "") + Num(pe.th32ProcessID);
      CloseHandle(snap);
      std::printf("%s]\n", out.c_str());
      return 0;
    } else if (a == L"--end" && i + 1 < argc) {
      HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
      PROCESSENTRY32W pe{};
      pe.dwSize = sizeof pe;
      int ended = 0;
      for (BOOL ok = Process32FirstW(snap, &pe); ok; ok = Process32NextW(snap, &pe)) {
        if (_wcsicmp(BaseName(pe.szExeFile).c_str(), argv[i + 1]) != 0) continue;
        HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, pe.th32ProcessID);
        if (!process) continue;
        if (TerminateProcess(process, 1)) {
          WaitForSingleObject(process, 10000);
          ++ended;
        }
        CloseHandle(process);
      }
      CloseHandle(snap);
      std::printf("%d\n", ended);
      return 0;
    } else {
      std::fprintf(stderr, "unknown argument\n");
      return 2;
    }
  }
  EnumWindows(Collect, reinterpret_cast<LPARAM>(&filter));
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  Walk walk;
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  char faceText[16];
  std::snprintf(faceText, sizeof faceText, "\"#%02X%02X%02X\"", GetRValue(face), GetGValue(face), GetBValue(face));
  walk.out = "{\"dpi\":" + Num(dpi) + ",\"button_face\":" + faceText + ",\"screen\":{\"w\":" +
             Num(GetSystemMetrics(SM_CXSCREEN)) + ",\"h\":" + Num(GetSystemMetrics(SM_CYSCREEN)) +
             "},\"windows\":[";
  bool first = true;
  for (HWND h : filter.found) {
    if (!first) walk.out += ",";
    first = false;
    TopLevel(walk, h);
  }
  walk.out += "]}\n";
  std::fwrite(walk.out.data(), 1, walk.out.size(), stdout);
  std::fflush(stdout);
  return 0;
}
