// The login window's painted scene: the background and every picture and
// label drawn once into one bitmap of the client area, in stacking order. The
// graphic windows, the window itself and the transparent check box and radio
// buttons all show their parts of it.
#include <algorithm>
#include <iterator>
#include <utility>

#include "ui/Anamen.h"

namespace {

constexpr COLORREF kLabelColour = RGB(0x00, 0x80, 0xFF);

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

void TForm_anamen::RenderScene() {
  RECT client;
  GetClientRect(hwnd_, &client);
  sceneWidth_ = std::max(1L, client.right);
  sceneHeight_ = std::max(1L, client.bottom);
  ScopedGetDc screen(hwnd_);
  scene_.Reset(CreateCompatibleBitmap(screen.Get(), sceneWidth_, sceneHeight_));
  {
    MemoryDc scene(screen.Get(), scene_.Get());
    const HDC dc = scene.Get();
    RECT all{0, 0, sceneWidth_, sceneHeight_};
    FillRect(dc, &all, GetSysColorBrush(COLOR_BTNFACE));
    // Image1 fills the client area; its picture keeps its own size.
    {
      ClippedTo clip(dc, RectOf(Image1, hwnd_));
      background_.Draw(dc, 0, 0);
    }
    {
      const RECT r = RectOf(btn_giris, hwnd_);
      ClippedTo clip(dc, r);
      FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
      girisFace_.Draw(dc, r.left + (r.right - r.left - girisFace_.Width()) / 2,
                      r.top + (r.bottom - r.top - girisFace_.Height()) / 2);
    }
    for (const auto& [control, picture] : {std::pair{Image2, &chromeLabel_}, std::pair{Image3, &mozillaLabel_}}) {
      const RECT r = RectOf(control, hwnd_);
      ClippedTo clip(dc, r);
      picture->Draw(dc, r.left, r.top);
    }
    {
      const RECT r = RectOf(HotSpotImage2, hwnd_);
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
      GetWindowTextW(label, text, 64);
      TextOutW(dc, r.left, r.top, text, static_cast<int>(wcslen(text)));
    }
  }
  // The transparent controls get brushes of their own part of the scene
  // only, not a second copy of the whole.
  HWND transparent[] = {chb_hatirla, rb_chrome, rb_mozilla};
  for (size_t i = 0; i < std::size(transparent); ++i) {
    const RECT r = RectOf(transparent[i], hwnd_);
    Bitmap part(CreateCompatibleBitmap(screen.Get(), r.right - r.left, r.bottom - r.top));
    {
      MemoryDc from(screen.Get(), scene_.Get()), to(screen.Get(), part.Get());
      BitBlt(to.Get(), 0, 0, r.right - r.left, r.bottom - r.top, from.Get(), r.left, r.top, SRCCOPY);
    }
    behind_[i].Reset(CreatePatternBrush(part.Get()));
  }
}

void TForm_anamen::PaintFromScene(HWND window, HDC dc, const RECT& area) {
  if (!scene_) return;
  POINT origin{0, 0};
  if (window != hwnd_) MapWindowPoints(window, hwnd_, &origin, 1);
  MemoryDc scene(dc, scene_.Get());
  BitBlt(dc, area.left, area.top, area.right - area.left, area.bottom - area.top, scene.Get(),
         area.left + origin.x, area.top + origin.y, SRCCOPY);
  // Beyond the scene (while a resize is under way) the button face shows.
  RECT rest{sceneWidth_ - origin.x, area.top, area.right, area.bottom};
  if (rest.left < rest.right) FillRect(dc, &rest, GetSysColorBrush(COLOR_BTNFACE));
  RECT below{area.left, sceneHeight_ - origin.y, area.right, area.bottom};
  if (below.top < below.bottom) FillRect(dc, &below, GetSysColorBrush(COLOR_BTNFACE));
}

HBRUSH TForm_anamen::OnCtlColorStatic(HDC dc, HWND control) {
  // Transparent: the picture behind the control shows through.
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  SetBrushOrgEx(dc, 0, 0, nullptr);
  return behind_[control == chb_hatirla ? 0 : control == rb_chrome ? 1 : 2].Get();
}
