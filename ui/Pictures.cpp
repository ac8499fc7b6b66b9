#include "ui/Pictures.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/win32/Win32Handles.h"
#include "ui/PictureIds.h"

namespace {

// Sizes at 96 dpi, as the window's places give them.
SIZE SizeOf(PictureKind kind) {
  switch (kind) {
    case PictureKind::Background: return {705, 560};
    case PictureKind::GirisFace: return {348, 37};
    case PictureKind::ChromeLabel: return {90, 29};
    case PictureKind::MozillaLabel: return {92, 29};
    case PictureKind::Logo: return {183, 125};
  }
  return {0, 0};
}

// Shapes in 96-dpi units; every call scales them.
class Pen96 {
 public:
  Pen96(HDC dc, int dpi) : dc_(dc), dpi_(dpi) {}
  int S(int v) const { return MulDiv(v, dpi_, 96); }

  void Fill(int l, int t, int r, int b, COLORREF colour) const {
    Brush brush(CreateSolidBrush(colour));
    RECT rect{S(l), S(t), S(r), S(b)};
    FillRect(dc_, &rect, brush.Get());
  }
  // A rounded rectangle from (l, t) to (r, b) inclusive, filled, with an outline when given.
  void Rounded(int l, int t, int r, int b, int radius, COLORREF fill, COLORREF outline) const {
    Brush brush(CreateSolidBrush(fill));
    Pen pen(CreatePen(PS_SOLID, S(1), outline));
    ScopedSelectObject b1(dc_, brush.Get()), p1(dc_, pen.Get());
    RoundRect(dc_, S(l), S(t), S(r + 1), S(b + 1), S(2 * radius), S(2 * radius));
  }
  void Ellipse(int l, int t, int r, int b, COLORREF colour) const {
    Brush brush(CreateSolidBrush(colour));
    Pen pen(CreatePen(PS_SOLID, 1, colour));
    ScopedSelectObject b1(dc_, brush.Get()), p1(dc_, pen.Get());
    ::Ellipse(dc_, S(l), S(t), S(r + 1), S(b + 1));
  }
  void Triangle(POINT a, POINT b, POINT c, COLORREF colour) const {
    Brush brush(CreateSolidBrush(colour));
    Pen pen(CreatePen(PS_SOLID, 1, colour));
    ScopedSelectObject b1(dc_, brush.Get()), p1(dc_, pen.Get());
    const POINT points[3] = {{S(a.x), S(a.y)}, {S(b.x), S(b.y)}, {S(c.x), S(c.y)}};
    Polygon(dc_, points, 3);
  }
  // Text of `pixels` height in the window's face; centred in [l, r) when centred.
  void Words(const wchar_t* text, int l, int t, int r, int b, int pixels, bool bold, COLORREF colour,
             UINT format) const {
    Font font(FaceOf(pixels, bold));
    ScopedSelectObject f1(dc_, font.Get());
    SetBkMode(dc_, TRANSPARENT);
    SetTextColor(dc_, colour);
    RECT rect{S(l), S(t), S(r), S(b)};
    DrawTextW(dc_, text, -1, &rect, format | DT_SINGLELINE | DT_NOPREFIX);
  }
  // Whether the text at `pixels` height fits a width of `width` (96-dpi units).
  bool Fits(const wchar_t* text, int pixels, bool bold, int width) const {
    Font font(FaceOf(pixels, bold));
    ScopedSelectObject f1(dc_, font.Get());
    RECT rect{0, 0, 0, 0};
    DrawTextW(dc_, text, -1, &rect, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    return rect.right - rect.left <= S(width);
  }
  HDC Dc() const { return dc_; }

 private:
  HFONT FaceOf(int pixels, bool bold) const {
    LOGFONTW lf{};
    lf.lfHeight = -S(pixels);
    lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfQuality = CLEARTYPE_QUALITY;
    lstrcpyW(lf.lfFaceName, L"Verdana");
    return CreateFontIndirectW(&lf);
  }

  HDC dc_;   // drawn on
  int dpi_;  // the scale of every shape
};

// Light blue, a shade darker towards the bottom, with two white panels: the
// browser choice stands on the upper one, the rest on the lower one.
void Background(const Pen96& pen, HDC dc) {
  TRIVERTEX ends[2] = {{0, 0, 206 << 8, 228 << 8, 248 << 8, 0},
                       {pen.S(705), pen.S(560), 188 << 8, 210 << 8, 239 << 8, 0}};
  GRADIENT_RECT whole{0, 1};
  GdiGradientFill(dc, ends, 2, &whole, 1, GRADIENT_FILL_RECT_V);
  const COLORREF edge = RGB(150, 190, 230);
  pen.Rounded(196, 58, 508, 118, 10, RGB(255, 255, 255), edge);
  pen.Rounded(140, 168, 566, 496, 12, RGB(255, 255, 255), edge);
}

// "Giriş" in white on a blue bar, lighter in its upper half.
void GirisFace(const Pen96& pen) {
  pen.Fill(0, 0, 348, 37, RGB(0, 102, 204));
  pen.Fill(0, 0, 348, 18, RGB(20, 122, 222));
  pen.Words(L"Giri\x015F", 0, 0, 348, 37, 18, true, RGB(255, 255, 255), DT_CENTER | DT_VCENTER);
}

// A round mark in the browser's colour and its name.
void BrowserLabel(const Pen96& pen, const wchar_t* word, COLORREF colour, int width) {
  pen.Ellipse(1, 3, 23, 25, colour);
  pen.Ellipse(8, 10, 16, 18, RGB(255, 255, 255));
  pen.Words(word, 28, 0, width, 29, 13, true, RGB(60, 60, 60), DT_LEFT | DT_VCENTER);
}

constexpr int kLogoWidth = 183, kLogoHeight = 125;

std::uint32_t LittleEndian(const unsigned char* at, int bytes) {
  std::uint32_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = value << 8 | at[i];
  return value;
}

// The part of a pixel that `mask` selects, as 0..255.
unsigned Channel(std::uint32_t pixel, std::uint32_t mask) {
  if (!mask) return 255;
  int shift = 0;
  while (!(mask >> shift & 1)) ++shift;
  const std::uint32_t top = mask >> shift;
  return static_cast<unsigned>((pixel & mask) >> shift) * 255 / top;
}

// The firm's logo from the settings (a 32-bit BMP of the logo's size, built
// into the resources), laid over the white it stands on, as top-down rows;
// empty when the build has none. Read once.
const std::vector<std::uint32_t>& FirmLogo() {
  static const std::vector<std::uint32_t> pixels = [] {
    std::vector<std::uint32_t> out;
    const HMODULE self = GetModuleHandleW(nullptr);
    const HRSRC found = FindResourceW(self, MAKEINTRESOURCEW(IDR_FIRM_LOGO), MAKEINTRESOURCEW(10));  // RT_RCDATA
    if (!found) return out;
    const auto* file = static_cast<const unsigned char*>(LockResource(LoadResource(self, found)));
    const DWORD size = SizeofResource(self, found);
    // The configure step checked the file; a damaged one is still not read past its end.
    if (!file || size < 70) return out;
    const std::uint32_t pixelsAt = LittleEndian(file + 10, 4);
    const auto height = static_cast<std::int32_t>(LittleEndian(file + 22, 4));
    if (LittleEndian(file + 18, 4) != kLogoWidth || std::abs(height) != kLogoHeight ||
        LittleEndian(file + 28, 2) != 32 || pixelsAt > size ||
        size - pixelsAt < static_cast<DWORD>(kLogoWidth * kLogoHeight * 4)) {
      return out;
    }
    std::uint32_t red = 0xFF0000, green = 0xFF00, blue = 0xFF, alpha = 0xFF000000;
    if (LittleEndian(file + 30, 4) == 3) {  // BI_BITFIELDS: the masks follow the header's first 40 bytes
      red = LittleEndian(file + 54, 4), green = LittleEndian(file + 58, 4), blue = LittleEndian(file + 62, 4);
      alpha = LittleEndian(file + 14, 4) >= 56 ? LittleEndian(file + 66, 4) : 0;
    }
    const unsigned char* rows = file + pixelsAt;
    // A bitmap whose alpha is nowhere set is opaque, as many tools write one.
    bool anyAlpha = false;
    for (int i = 0; i < kLogoWidth * kLogoHeight && alpha; ++i) {
      anyAlpha = anyAlpha || Channel(LittleEndian(rows + 4 * i, 4), alpha) != 0;
    }
    out.resize(kLogoWidth * kLogoHeight);
    for (int y = 0; y < kLogoHeight; ++y) {
      const int row = height > 0 ? kLogoHeight - 1 - y : y;
      for (int x = 0; x < kLogoWidth; ++x) {
        const std::uint32_t pixel = LittleEndian(rows + 4 * (row * kLogoWidth + x), 4);
        const unsigned a = anyAlpha ? Channel(pixel, alpha) : 255;
        const auto over_white = [&](std::uint32_t mask) { return (Channel(pixel, mask) * a + 255 * (255 - a)) / 255; };
        out[y * kLogoWidth + x] = over_white(red) << 16 | over_white(green) << 8 | over_white(blue);
      }
    }
    return out;
  }();
  return pixels;
}

// The firm code the build was made for, as the settings give it.
std::wstring FirmCode() {
  const wchar_t* text = nullptr;
  const int length = LoadStringW(GetModuleHandleW(nullptr), IDS_FIRM_CODE, reinterpret_cast<LPWSTR>(&text), 0);
  return length > 0 && text ? std::wstring(text, length) : std::wstring();
}

// The firm's logo, or where the settings give none, a mark of the window's
// own: a blue tile with a white peak, the firm code and "B2B Sipariş" under it.
void Logo(const Pen96& pen, int width, int height) {
  const std::vector<std::uint32_t>& logo = FirmLogo();
  if (!logo.empty()) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = kLogoWidth;
    info.bmiHeader.biHeight = -kLogoHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    SetStretchBltMode(pen.Dc(), HALFTONE);
    StretchDIBits(pen.Dc(), 0, 0, width, height, 0, 0, kLogoWidth, kLogoHeight, logo.data(), &info,
                  DIB_RGB_COLORS, SRCCOPY);
    return;
  }
  pen.Rounded(46, 4, 136, 70, 14, RGB(20, 138, 255), RGB(20, 138, 255));
  pen.Triangle({62, 56}, {91, 16}, {120, 56}, RGB(255, 255, 255));
  const std::wstring firm = FirmCode();
  // A long firm code gets a smaller face, down to that of the line below it.
  int pixels = 22;
  while (pixels > 11 && !pen.Fits(firm.c_str(), pixels, true, kLogoWidth - 6)) --pixels;
  const int top = 76 + (22 - pixels) / 2;
  pen.Words(firm.c_str(), 0, top, kLogoWidth, 104, pixels, true, RGB(0, 80, 160),
            DT_CENTER | DT_TOP | DT_END_ELLIPSIS);
  pen.Words(L"B2B Sipari\x015F", 0, 106, kLogoWidth, 122, 11, false, RGB(90, 90, 90), DT_CENTER | DT_TOP);
}

}  // namespace

Picture::Picture(PictureKind kind, int dpi) : kind_(kind), size_(SizeOf(kind)), dpi_(dpi > 0 ? dpi : 96) {}

void Picture::Draw(HDC dc, int x, int y) const {
  if (!dpi_) return;
  POINT origin;
  OffsetViewportOrgEx(dc, x, y, &origin);
  const int saved = SaveDC(dc);
  IntersectClipRect(dc, 0, 0, Width(), Height());
  const Pen96 pen(dc, dpi_);
  switch (kind_) {
    case PictureKind::Background: Background(pen, dc); break;
    case PictureKind::GirisFace: GirisFace(pen); break;
    case PictureKind::ChromeLabel: BrowserLabel(pen, L"Chrome", RGB(52, 168, 83), 90); break;
    case PictureKind::MozillaLabel: BrowserLabel(pen, L"Mozilla", RGB(230, 96, 0), 92); break;
    case PictureKind::Logo: Logo(pen, Width(), Height()); break;
  }
  RestoreDC(dc, saved);
  SetViewportOrgEx(dc, origin.x, origin.y, nullptr);
}
