// Loads an exe's first icon as Windows does, at 16..96 px, and reads it back
// as pixels:  icon_check.exe --file EXE
// Prints JSON: for each size the icon's size and the colours at a few points
// given as fractions of the size, as "RRGGBBAA".
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Points (x, y) in 1/100 of the icon's size: the T's bar, its stem, the
// tile beside the stem, and a corner.
constexpr int kPoints[][2] = {{50, 27}, {50, 60}, {12, 50}, {0, 0}};

std::string Describe(HICON icon) {
  ICONINFO info{};
  if (!icon || !GetIconInfo(icon, &info)) return "null";
  BITMAP bm{};
  GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bm, &bm);
  const int w = bm.bmWidth;
  const int h = info.hbmColor ? bm.bmHeight : bm.bmHeight / 2;
  std::vector<unsigned char> px(static_cast<size_t>(w) * h * 4);
  BITMAPINFO bi{};
  bi.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  HDC dc = GetDC(nullptr);
  if (info.hbmColor) GetDIBits(dc, info.hbmColor, 0, h, px.data(), &bi, DIB_RGB_COLORS);
  ReleaseDC(nullptr, dc);
  std::string out = "{\"width\":" + std::to_string(w) + ",\"height\":" + std::to_string(h) + ",\"colors\":[";
  for (size_t i = 0; i < sizeof kPoints / sizeof kPoints[0]; ++i) {
    const int x = kPoints[i][0] * (w - 1) / 100;
    const int y = kPoints[i][1] * (h - 1) / 100;
    const unsigned char* p = &px[(static_cast<size_t>(y) * w + x) * 4];
    char buf[16];
    std::snprintf(buf, sizeof buf, "%s\"%02x%02x%02x%02x\"", i ? "," : "", p[2], p[1], p[0], p[3]);
    out += buf;
  }
  if (info.hbmColor) DeleteObject(info.hbmColor);
  DeleteObject(info.hbmMask);
  return out + "]}";
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  std::string out;
  if (argc == 3 && std::wstring(argv[1]) == L"--file") {
    HMODULE exe = LoadLibraryExW(argv[2], nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    if (!exe) return 2;
    out = "{";
    for (int size : {16, 24, 32, 48, 64, 72, 96}) {
      HICON icon = static_cast<HICON>(LoadImageW(exe, MAKEINTRESOURCEW(1), IMAGE_ICON, size, size, 0));
      out += (size == 16 ? "\"" : ",\"") + std::to_string(size) + "\":" + Describe(icon);
      if (icon) DestroyIcon(icon);
    }
    out += "}";
  } else {
    std::fputs("usage: icon_check.exe --file EXE\n", stderr);
    return 2;
  }
  std::fputs(out.c_str(), stdout);
  return 0;
}
