// The login window's painted scene: the background and every picture and
// label, in stacking order and the window's client coordinates. The graphic
// windows and the window itself paint their parts of it directly, so no
// bitmap of the whole is kept; the transparent check box and radio buttons
// show it through brushes of their own small parts.
#include <algorithm>
#include <iterator>
#include <utility>

#include "ui/Anamen.h"

namespace {

constexpr COLORREF kLabelColour = RGB(0x00, 0x80, 0xFF);

using Region = UniqueHandle<NullEmptyTraits<HRGN, DeleteGdiObject>>;

RECT RectOf(HWND child, HWND parent) {
  RECT r;
  GetWindowRect(child, &r);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// Paints inside the control's place only; the DC's state comes back after.
class ClippedTo {
 public:
  ClippedTo(HDC dc, const RECT& r) : dc_(dc), saved_(SaveDC(dc)) {
    IntersectClipRect(dc, r.left, r.top, r.right, r.bottom);
  }
  ~ClippedTo() { RestoreDC(dc_, saved_); }
  ClippedTo(const ClippedTo&) = delete;
  ClippedTo& operator=(const ClippedTo&) = delete;

 private:
  HDC dc_;
  int saved_;
};

}  // namespace

void TForm_anamen::PaintScene(HDC dc) {
  // Only what reaches the area being painted is drawn: each graphic window
  // paints its own part, and Image1's part has holes where the others lie.
  auto shows = [&](const RECT& r) { return RectVisible(dc, &r) != FALSE; };
  RECT area;
  if (GetClipBox(dc, &area) == NULLREGION) return;
  RECT client;
  GetClientRect(hwnd_, &client);
  FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
  // Image1 fills the client area; its picture keeps its own size.
  if (const RECT r = RectOf(Image1, hwnd_); shows(r)) {
    ClippedTo clip(dc, r);
    background_.Draw(dc, 0, 0);
  }
  if (const RECT r = RectOf(btn_giris, hwnd_); shows(r)) {
    ClippedTo clip(dc, r);
    FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
    girisFace_.Draw(dc, r.left + (r.right - r.left - girisFace_.Width()) / 2,
                    r.top + (r.bottom - r.top - girisFace_.Height()) / 2);
  }
  for (const auto& [control, picture] : {std::pair{Image2, &chromeLabel_}, std::pair{Image3, &mozillaLabel_}}) {
    const RECT r = RectOf(control, hwnd_);
    if (!shows(r)) continue;
    ClippedTo clip(dc, r);
    picture->Draw(dc, r.left, r.top);
  }
  if (const RECT r = RectOf(HotSpotImage2, hwnd_); shows(r)) {
    ClippedTo clip(dc, r);
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    logo_.Draw(dc, r.left, r.top);
  }
  // Labels draw their whole text, as a label does, above the pictures.
  ScopedSelectObject font(dc, labelFont_.Get());
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, kLabelColour);
  for (HWND label : {sLabel1, sLabel2}) {
    const RECT r = RectOf(label, hwnd_);
    wchar_t text[64] = {};
    const int length = GetWindowTextW(label, text, 64);
    SIZE extent{};
    GetTextExtentPoint32W(dc, text, length, &extent);
    // The text may reach beyond the label's own place.
    const RECT drawn{r.left, r.top, std::max(r.right, r.left + extent.cx), std::max(r.bottom, r.top + extent.cy)};
    if (shows(drawn)) TextOutW(dc, r.left, r.top, text, length);
  }
}

void TForm_anamen::RenderScene() {
  // The transparent controls get brushes of their own small parts of the
  // scene; nothing else of it is kept.
  ScopedGetDc screen(hwnd_);
  HWND transparent[] = {chb_hatirla, rb_chrome, rb_mozilla};
  for (size_t i = 0; i < std::size(transparent); ++i) {
    const RECT r = RectOf(transparent[i], hwnd_);
    Bitmap part(CreateCompatibleBitmap(screen.Get(), r.right - r.left, r.bottom - r.top));
    {
      MemoryDc to(screen.Get(), part.Get());
      SetViewportOrgEx(to.Get(), -r.left, -r.top, nullptr);
      PaintScene(to.Get());
    }
    behind_[i].Reset(CreatePatternBrush(part.Get()));
  }
}

void TForm_anamen::PaintFromScene(HWND window, HDC dc, const RECT& area) {
  POINT origin{0, 0};
  if (window != hwnd_) MapWindowPoints(window, hwnd_, &origin, 1);
  const int saved = SaveDC(dc);
  IntersectClipRect(dc, area.left, area.top, area.right, area.bottom);
  SetViewportOrgEx(dc, -origin.x, -origin.y, nullptr);
  PaintScene(dc);
  PaintFocusMarks(dc);
  RestoreDC(dc, saved);
}

// The radio buttons show no caption: their labels are the browser pictures,
// so the focus rectangle a caption would get goes around the picture.
void TForm_anamen::PaintFocusMarks(HDC dc) {
  if (SendMessageW(hwnd_, WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS) return;
  HWND focus = GetFocus();
  for (const auto& [radio, label] : {std::pair{rb_chrome, Image2}, std::pair{rb_mozilla, Image3}}) {
    if (radio != focus) continue;
    RECT r = RectOf(label, hwnd_);
    if (!RectVisible(dc, &r)) continue;
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(dc, GetSysColor(COLOR_WINDOW));
    DrawFocusRect(dc, &r);
  }
}

// A radio button's focus moved, or the cues were shown: its label is painted again.
void TForm_anamen::RepaintFocusMark(HWND radio) {
  HWND label = radio == rb_chrome ? Image2 : radio == rb_mozilla ? Image3 : nullptr;
  // Painted once the focus has settled: during WM_KILLFOCUS it has not yet.
  if (label) InvalidateRect(label, nullptr, FALSE);
}

// The pictures and labels are parts of one scene: at the first showing those
// waiting to be painted are drawn together through the form, each paint of
// its own costing more than the drawing. The controls with windows of their
// own paint themselves. Each picture is then marked painted only where this
// drawing reached it; what is left waits for its own paint.
void TForm_anamen::PaintWaitingGraphics() {
  HWND graphics[] = {Image1, btn_giris, Image2, Image3, HotSpotImage2, sLabel1, sLabel2};
  Region waiting(CreateRectRgn(0, 0, 0, 0));
  {
    Region part(CreateRectRgn(0, 0, 0, 0));
    for (HWND graphic : graphics) {
      if (GetUpdateRgn(graphic, part.Get(), FALSE) <= NULLREGION) continue;
      POINT origin{0, 0};
      MapWindowPoints(graphic, hwnd_, &origin, 1);
      OffsetRgn(part.Get(), origin.x, origin.y);
      CombineRgn(waiting.Get(), waiting.Get(), part.Get(), RGN_OR);
    }
  }
  for (HWND control : {edit_kuladi, edit_sifre, chb_hatirla, rb_chrome, rb_mozilla}) {
    const RECT r = RectOf(control, hwnd_);
    Region own(CreateRectRgnIndirect(&r));
    CombineRgn(waiting.Get(), waiting.Get(), own.Get(), RGN_DIFF);
  }
  RECT box;
  if (GetRgnBox(waiting.Get(), &box) == NULLREGION) return;
  // The form's children do not clip this DC. GetDCEx takes its region in
  // screen coordinates and owns it from a successful call on, so it gets a
  // copy; the client-coordinate one stays for the marks below.
  POINT screen{0, 0};
  ClientToScreen(hwnd_, &screen);
  Region clip(CreateRectRgn(0, 0, 0, 0));
  CombineRgn(clip.Get(), waiting.Get(), nullptr, RGN_COPY);
  OffsetRgn(clip.Get(), screen.x, screen.y);
  HDC dc = GetDCEx(hwnd_, clip.Get(), DCX_CACHE | DCX_CLIPSIBLINGS | DCX_INTERSECTRGN);
  if (!dc) return;
  clip.Release();
  PaintScene(dc);
  PaintFocusMarks(dc);
  ReleaseDC(hwnd_, dc);
  for (HWND graphic : graphics) {
    POINT origin{0, 0};
    MapWindowPoints(hwnd_, graphic, &origin, 1);
    OffsetRgn(waiting.Get(), origin.x, origin.y);
    ValidateRgn(graphic, waiting.Get());
    OffsetRgn(waiting.Get(), -origin.x, -origin.y);
  }
}

HBRUSH TForm_anamen::OnCtlColorStatic(HDC dc, HWND control) {
  // Transparent: the picture behind the control shows through.
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  SetBrushOrgEx(dc, 0, 0, nullptr);
  return behind_[control == chb_hatirla ? 0 : control == rb_chrome ? 1 : 2].Get();
}
