// An MSAA client, as a screen reader is one: asks each control of a window
// for its accessible object and prints what a reader would say, as JSON.
//
//   msaa.exe CAPTION   the top-level window with that caption and its controls
//                      (topmost control first): control id, class, and the
//                      client object's name, role, role text and state
//
// Every control is asked through AccessibleObjectFromWindow(OBJID_CLIENT),
// which lets the program answer WM_GETOBJECT itself and otherwise gives the
// system's standard object for the control's class.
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

// What a reader learns from one window's client object.
std::string Describe(HWND h) {
  wchar_t cls[256] = {};
  GetClassNameW(h, cls, 256);
  std::string out = "{\"id\":" + std::to_string(GetDlgCtrlID(h)) + ",\"class\":" + Json(cls);
  IAccessible* acc = nullptr;
  const HRESULT got = AccessibleObjectFromWindow(h, OBJID_CLIENT, IID_IAccessible, reinterpret_cast<void**>(&acc));
  if (FAILED(got) || !acc) return out + ",\"error\":" + Hex(got) + "}";
  VARIANT self;
  VariantInit(&self);
  self.vt = VT_I4;
  self.lVal = CHILDID_SELF;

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
  acc->Release();
  return out + "}";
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
  out += "]}\n";
  CoUninitialize();
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}
