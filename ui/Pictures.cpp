#include "ui/Pictures.h"

#include "platform/win32/Win32Handles.h"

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
    LOGFONTW lf{};
    lf.lfHeight = -S(pixels);
    lf.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfQuality = CLEARTYPE_QUALITY;
    lstrcpyW(lf.lfFaceName, L"Verdana");
    Font font(CreateFontIndirectW(&lf));
    ScopedSelectObject f1(dc_, font.Get());
    SetBkMode(dc_, TRANSPARENT);
    SetTextColor(dc_, colour);
    RECT rect{S(l), S(t), S(r), S(b)};
    DrawTextW(dc_, text, -1, &rect, format | DT_SINGLELINE | DT_NOPREFIX);
  }

 private:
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

// The firm's mark: a blue tile with a white peak, the firm's name and a line under it.
void Logo(const Pen96& pen) {
  pen.Rounded(46, 4, 136, 70, 14, RGB(20, 138, 255), RGB(20, 138, 255));
  pen.Triangle({62, 56}, {91, 16}, {120, 56}, RGB(255, 255, 255));
  pen.Words(L"Brevanis", 0, 76, 183, 104, 22, true, RGB(0, 80, 160), DT_CENTER | DT_TOP);
  pen.Words(L"B2B Sipari\x015F", 0, 106, 183, 122, 11, false, RGB(90, 90, 90), DT_CENTER | DT_TOP);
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
    case PictureKind::Logo: Logo(pen); break;
  }
  RestoreDC(dc, saved);
  SetViewportOrgEx(dc, origin.x, origin.y, nullptr);
}
