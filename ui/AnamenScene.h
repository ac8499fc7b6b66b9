#pragma once
// The login window's painted scene: the background picture, the sign-in
// face, the browser pictures, the logo and the two labels, which have no
// windows of their own. The form draws them in their stacking order, in one
// pass at its first paint as at every other; the sign-in button's window (its
// click target) paints its own part of the same scene. The transparent check
// box and radio buttons show the scene through brushes of their small parts.
// Nothing else of it is kept: the pictures draw themselves at the window's
// scale.
#include <windows.h>

#include <array>

#include "platform/win32/Win32Handles.h"
#include "ui/Pictures.h"
#include "window/WindowKit.h"

// The painted parts in their stacking order, bottom first.
enum class Painted { Image1, btn_giris, Image2, Image3, HotSpotImage2, sLabel1, sLabel2 };
inline constexpr std::array kPainted{Painted::Image1,        Painted::btn_giris, Painted::Image2, Painted::Image3,
                              Painted::HotSpotImage2, Painted::sLabel1,   Painted::sLabel2};

class AnamenScene {
 public:
  // The pictures at `dpi`, the labels in `labelFont` (kept by the caller).
  void Prepare(int dpi, HFONT labelFont);

  // Image1 fills the client area; the others keep their places.
  void SetClientSize(SIZE client) { client_ = client; }
  RECT PlaceOf(Painted part) const;
  // A label's text, or the sign-in button's word.
  static const wchar_t* TextOf(Painted part);

  // Draws what reaches the DC's clip region, in client coordinates, with
  // the focus rectangle around `focusMark` (a browser picture) if given.
  void Paint(HDC dc, const Painted* focusMark = nullptr) const;

  // The brushes of the scene behind the transparent controls, at `places`
  // (client coordinates), made anew after the scene changed.
  void PrepareBehind(HWND form, const std::array<RECT, 3>& places);
  HBRUSH Behind(size_t i) const { return behind_[i].Get(); }

 private:
  int dpi_ = 96;
  SIZE client_{0, 0};
  HFONT labelFont_ = nullptr;
  Picture background_, girisFace_, chromeLabel_, mozillaLabel_, logo_;
  std::array<Brush, 3> behind_;
};
