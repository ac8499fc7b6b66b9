#pragma once
// The login window's pictures, drawn with GDI at the window's scale rather
// than stored and decoded: sharp at every dpi, nothing to load at start.
#include <windows.h>

enum class PictureKind { Background, GirisFace, ChromeLabel, MozillaLabel, Logo };

class Picture {
 public:
  Picture() = default;
  // The picture of `kind` at the size its place gives it at 96 dpi, scaled to dpi.
  Picture(PictureKind kind, int dpi);

  int Width() const { return Scale(size_.cx); }
  int Height() const { return Scale(size_.cy); }
  explicit operator bool() const { return dpi_ != 0; }
  // Draws at (x, y) over what is there; pixels it leaves out stay as they
  // were, as a picture with an alpha channel would. Clipped by the DC's region.
  void Draw(HDC dc, int x, int y) const;

 private:
  int Scale(int value) const { return MulDiv(value, dpi_, 96); }

  PictureKind kind_ = PictureKind::Background;
  SIZE size_{0, 0};
  int dpi_ = 0;
};
