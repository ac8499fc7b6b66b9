// An MSAA client, as a screen reader is one: asks each control of a window
// for its accessible object and prints what a reader would say, as JSON.
//
//   msaa.exe CAPTION   the top-level window with that caption and its controls
//                      (topmost control first): control id, class, and the
//                      client object's name, role, role text and state; then
//                      the window object's children without a window of
//                      their own (class null): child id, the same, and their
//                      place in client coordinates
//
// Every control is asked through AccessibleObjectFromWindow(OBJID_CLIENT),
// which lets the program answer WM_GETOBJECT itself and otherwise gives the
// system's standard object for the control's class; the children without a
// window through AccessibleChildren of the window's object, as a reader walks
// them.
#include <windows.h>
#include <oleacc.h>

#include <cstdio>
#include <string>

#include "ToolJson.h"

namespace {

std::string Hex(long v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "\"0x%08lx\"", static_cast<unsigned long>(v));
  return buf;
}

// Name, role and state of `self` (CHILDID_SELF or a simple child's id) of acc.
std::string Said(IAccessible* acc, long id) {
  std::string out;
  VARIANT self;
  VariantInit(&self);
  self.vt = VT_I4;
  self.lVal = id;

  BSTR name = nullptr;
  const HRESULT named = acc->get_accName(self, &name);
  // null: the object has no name (S_FALSE or a null string).
  out += ",\"name\":" + (named == S_OK && name ? Json(std::wstring(name, SysStringLen(name))) : std::string("null"));
  if (name) SysFreeString(name);

  VARIANT role;
  VariantInit(&role);
  if (SUCCEEDED(acc->get_accRole(self, &role)) && role.vt == VT_I4) {
    wchar_t text[128] = {};
    GetRoleTextW(static_cast<DWORD>(role.lVal), text, 128);
    out += ",\"role\":" + std::to_string(role.lVal) + ",\"role_text\":" + Json(text);
  } else {
    out += ",\"role\":null";
  }
  VariantClear(&role);

  VARIANT state;
  VariantInit(&state);
  if (SUCCEEDED(acc->get_accState(self, &state)) && state.vt == VT_I4)
    out += ",\"state\":" + std::to_string(state.lVal);
  VariantClear(&state);
  return out;
}

// What a reader learns from one window's client object.
std::string Describe(HWND h) {
  wchar_t cls[256] = {};
  GetClassNameW(h, cls, 256);
  std::string out = "{\"id\":" + std::to_string(GetDlgCtrlID(h)) + ",\"class\":" + Json(cls);
  IAccessible* acc = nullptr;
  const HRESULT got = AccessibleObjectFromWindow(h, OBJID_CLIENT, IID_IAccessible, reinterpret_cast<void**>(&acc));
  if (FAILED(got) || !acc) return out + ",\"error\":" + Hex(got) + "}";
  out += Said(acc, CHILDID_SELF);
  acc->Release();
  return out + "}";
}

// The children of the window's object that have no window: simple elements
// its object answers for, each with its place in the window's client area.
std::string Painted(HWND top) {
  std::string out;
  IAccessible* acc = nullptr;
  if (FAILED(AccessibleObjectFromWindow(top, OBJID_CLIENT, IID_IAccessible, reinterpret_cast<void**>(&acc))) || !acc)
    return out;
  long count = 0;
  acc->get_accChildCount(&count);
  VARIANT children[64];
  LONG got = 0;
  if (count > 0 && SUCCEEDED(AccessibleChildren(acc, 0, count < 64 ? count : 64, children, &got))) {
    for (LONG i = 0; i < got; ++i) {
      if (children[i].vt == VT_I4) {
        out += ",{\"id\":" + std::to_string(children[i].lVal) + ",\"class\":null" + Said(acc, children[i].lVal);
        VARIANT id;
        VariantInit(&id);
        id.vt = VT_I4;
        id.lVal = children[i].lVal;
        long x = 0, y = 0, w = 0, h = 0;
        if (SUCCEEDED(acc->accLocation(&x, &y, &w, &h, id))) {
          POINT at{x, y};
          ScreenToClient(top, &at);
          out += ",\"place\":{\"x\":" + std::to_string(at.x) + ",\"y\":" + std::to_string(at.y) +
                 ",\"w\":" + std::to_string(w) + ",\"h\":" + std::to_string(h) + "}";
        }
        out += "}";
      }
      VariantClear(&children[i]);
    }
  }
  acc->Release();
  return out;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: msaa.exe CAPTION\n");
    return 2;
  }
  HWND top = FindWindowW(nullptr, argv[1]);
  if (!top) {
    std::printf("{\"window\":null}\n");
    return 1;
  }
  CoInitialize(nullptr);
  std::string out = "{\"window\":" + Describe(top) + ",\"controls\":[";
  bool first = true;
  for (HWND c = GetWindow(top, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    out += (first ? "" : ",") + Describe(c);
    first = false;
  }
  const std::string painted = Painted(top);
  out += (first && !painted.empty() ? painted.substr(1) : painted) + "]}\n";
  CoUninitialize();
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}
