#pragma once
// The login window's pictures: decoded from the exe's resources into 32-bit
// premultiplied bitmaps at the size they are drawn, and drawn blended.
#include <windows.h>

#include "platform/Handles.h"

class Picture {
 public:
  Picture() = default;
  // Decodes resource `id` (a JPEG through WIC, or a 24/32-bit BMP) and scales
  // it to width x height. Throws PlatformError when the picture is unusable.
  static Picture FromResource(HINSTANCE instance, int id, int width, int height);

  int Width() const { return width_; }
  int Height() const { return height_; }
  explicit operator bool() const { return static_cast<bool>(bitmap_); }
  // Draws at (x, y), blended over what is there, clipped by the DC's clip region.
  void Draw(HDC dc, int x, int y) const;

 private:
  Bitmap bitmap_;
  int width_ = 0;
  int height_ = 0;
};
