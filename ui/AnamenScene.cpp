#include "ui/AnamenScene.h"

#include <algorithm>

namespace {

constexpr COLORREF kLabelColour = RGB(0x00, 0x80, 0xFF);

// Places at 96 dpi; Image1's follows the client area.
constexpr Place kGiris{184, 440, 345, 38};
constexpr Place kImage2{240, 72, 89, 33};
constexpr Place kImage3{376, 72, 105, 33};
constexpr Place kHotSpot{152, 181, 401, 132};
constexpr Place kLabel1{176, 324, 101, 18};
constexpr Place kLabel2{176, 356, 37, 18};

// Paints inside a part's place only.
class ClippedTo {
 public:
  // The state is saved before the body narrows the clip, and intersecting never widens the clip
  // the caller already had.
  ClippedTo(HDC dc, const RECT& r) : saved_(dc) { IntersectClipRect(dc, r.left, r.top, r.right, r.bottom); }

 private:
  ScopedSavedDc saved_;
};

}  // namespace

// The font still belongs to the form and must outlive the painting.
void AnamenScene::Prepare(int dpi, HFONT labelFont) {
  dpi_ = dpi;
  labelFont_ = labelFont;
  background_ = Picture(PictureKind::Background, dpi_);
  girisFace_ = Picture(PictureKind::GirisFace, dpi_);
  chromeLabel_ = Picture(PictureKind::ChromeLabel, dpi_);
  mozillaLabel_ = Picture(PictureKind::MozillaLabel, dpi_);
  logo_ = Picture(PictureKind::Logo, dpi_);
}

RECT AnamenScene::PlaceOf(Painted part) const {
  const auto scaled = [&](const Place& p) { return Scaled(p, dpi_); };
  switch (part) {
    // The client size is already in device pixels, so it is not scaled again.
    case Painted::Image1: return RECT{0, 0, client_.cx, client_.cy};
    case Painted::btn_giris: return scaled(kGiris);
    case Painted::Image2: return scaled(kImage2);
    case Painted::Image3: return scaled(kImage3);
    case Painted::HotSpotImage2: return scaled(kHotSpot);
    case Painted::sLabel1: return scaled(kLabel1);
    case Painted::sLabel2: return scaled(kLabel2);
  }
  return RECT{};
}

const wchar_t* AnamenScene::TextOf(Painted part) {
  switch (part) {
    case Painted::btn_giris: return L"Giri\x015F";
    // The c is written as an escape because it is a hex digit: placed plainly after \x0131 it
    // would be read as part of that number.
    case Painted::sLabel1: return L"Kullan\x0131\x0063\x0131 Ad\x0131";
    case Painted::sLabel2: return L"\x015E" L"ifre";
    default: return L"";
  }
}

void AnamenScene::Paint(HDC dc, const Painted* focusMark) const {
  // Only what reaches the area being painted is drawn.
  auto shows = [&](const RECT& r) { return RectVisible(dc, &r) != FALSE; };
  RECT area;
  if (GetClipBox(dc, &area) == NULLREGION) return;
  const RECT client = PlaceOf(Painted::Image1);
  FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
  // Image1's picture keeps its own size.
  if (shows(client)) {
    ClippedTo clip(dc, client);
    background_.Draw(dc, 0, 0);
  }
  if (const RECT r = PlaceOf(Painted::btn_giris); shows(r)) {
    ClippedTo clip(dc, r);
    FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
    // A picture larger than its place gets a negative offset, so the clip trims both sides evenly.
    girisFace_.Draw(dc, r.left + (r.right - r.left - girisFace_.Width()) / 2,
                    r.top + (r.bottom - r.top - girisFace_.Height()) / 2);
  }
  for (const auto& [part, picture] : {std::pair{Painted::Image2, &chromeLabel_}, std::pair{Painted::Image3, &mozillaLabel_}}) {
    const RECT r = PlaceOf(part);
    if (!shows(r)) continue;
    ClippedTo clip(dc, r);
    picture->Draw(dc, r.left, r.top);
  }
  if (const RECT r = PlaceOf(Painted::HotSpotImage2); shows(r)) {
    ClippedTo clip(dc, r);
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    logo_.Draw(dc, r.left, r.top);
  }
  {
    // Labels draw their whole text, as a label does, above the pictures.
    ScopedSavedDc saved(dc);
    ScopedSelectObject font(dc, labelFont_);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, kLabelColour);
    for (Painted label : {Painted::sLabel1, Painted::sLabel2}) {
      const RECT r = PlaceOf(label);
      const wchar_t* text = TextOf(label);
      const int length = lstrlenW(text);
      // Starts at zero so that a failed measurement leaves the label's own place as the area to
      // test.
      SIZE extent{};
      GetTextExtentPoint32W(dc, text, length, &extent);
      // The text may reach beyond the label's own place.
      const RECT drawn{r.left, r.top, std::max(r.right, r.left + extent.cx), std::max(r.bottom, r.top + extent.cy)};
      if (shows(drawn)) TextOutW(dc, r.left, r.top, text, length);
    }
  }
  // The radio buttons show no caption: their labels are the browser
  // pictures, so the focus rectangle a caption would get goes around the picture.
  if (focusMark) {
    const RECT r = PlaceOf(*focusMark);
    if (shows(r)) {
      SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
      SetBkColor(dc, GetSysColor(COLOR_WINDOW));
      // This draws by XOR, so it needs the freshly painted picture beneath it; a second pass over
      // the same pixels would erase it.
      DrawFocusRect(dc, &r);
    }
  }
}

void AnamenScene::PrepareBehind(HWND form, const std::array<RECT, 3>& places) {
  ScopedGetDc screen(form);
  for (size_t i = 0; i < places.size(); ++i) {
    const RECT& r = places[i];
    Bitmap part(CreateCompatibleBitmap(screen.Get(), r.right - r.left, r.bottom - r.top));
    {
      MemoryDc to(screen.Get(), part.Get());
      // Shifts the form's coordinates so that the place's top left corner, say 216,80, lands on
      // the bitmap's 0,0.
      SetViewportOrgEx(to.Get(), -r.left, -r.top, nullptr);
      Paint(to.Get());
    }
    // The memory DC is gone by now, releasing the bitmap for use; the brush keeps its own copy, so
    // the bitmap may end with this turn.
    behind_[i].Reset(CreatePatternBrush(part.Get()));
  }
}
