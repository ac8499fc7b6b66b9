#include "ui/Pictures.h"

#include <wincodec.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/Errors.h"
#include "platform/win32/Win32Errors.h"

namespace {

void Check(HRESULT hr, const char* api) {
  if (FAILED(hr)) throw HresultError(api, hr, Cp1254FromUtf8(u8"Resim okunamadı"));
}

struct Pixels {
  int width = 0, height = 0;
  std::vector<std::uint8_t> bgra;  // premultiplied, top-down
};

// BMP files of the pictures: BITMAPINFOHEADER, bottom-up, 24 or 32 bits
// (straight alpha), as make_pictures.py writes them.
Pixels DecodeBmp(const std::uint8_t* data, size_t size) {
  BITMAPFILEHEADER fh;
  BITMAPINFOHEADER ih;
  if (size < sizeof fh + sizeof ih) throw PlatformError(Cp1254FromUtf8(u8"Resim bozuk."), "DecodeBmp", 0);
  std::memcpy(&fh, data, sizeof fh);
  std::memcpy(&ih, data + sizeof fh, sizeof ih);
  const int w = ih.biWidth, h = ih.biHeight < 0 ? -ih.biHeight : ih.biHeight;
  const int bpp = ih.biBitCount;
  if (fh.bfType != 0x4D42 || w <= 0 || h <= 0 || (bpp != 24 && bpp != 32) || ih.biCompression != BI_RGB)
    throw PlatformError(Cp1254FromUtf8(u8"Resim bozuk."), "DecodeBmp", 0);
  const size_t stride = (static_cast<size_t>(w) * bpp / 8 + 3) & ~size_t{3};
  if (fh.bfOffBits + stride * h > size) throw PlatformError(Cp1254FromUtf8(u8"Resim bozuk."), "DecodeBmp", 0);
  Pixels p{w, h, std::vector<std::uint8_t>(static_cast<size_t>(w) * h * 4)};
  for (int y = 0; y < h; ++y) {
    const int row = ih.biHeight < 0 ? y : h - 1 - y;
    const std::uint8_t* src = data + fh.bfOffBits + stride * row;
    std::uint8_t* dst = p.bgra.data() + static_cast<size_t>(y) * w * 4;
    for (int x = 0; x < w; ++x, src += bpp / 8, dst += 4) {
      const unsigned a = bpp == 32 ? src[3] : 255;
      for (int c = 0; c < 3; ++c) dst[c] = static_cast<std::uint8_t>((src[c] * a + 127) / 255);
      dst[3] = static_cast<std::uint8_t>(a);
    }
  }
  return p;
}

IWICImagingFactory* Factory(ComPtr<IWICImagingFactory>& holder) {
  Check(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                         reinterpret_cast<void**>(holder.Out())),
        "CoCreateInstance(WICImagingFactory)");
  return holder.Get();
}

// Brings any WIC source to premultiplied BGRA of the wanted size.
Pixels Convert(IWICImagingFactory* wic, IWICBitmapSource* source, int width, int height) {
  UINT w = 0, h = 0;
  Check(source->GetSize(&w, &h), "IWICBitmapSource::GetSize");
  ComPtr<IWICBitmapScaler> scaler;
  IWICBitmapSource* sized = source;
  if (static_cast<int>(w) != width || static_cast<int>(h) != height) {
    Check(wic->CreateBitmapScaler(scaler.Out()), "CreateBitmapScaler");
    Check(scaler->Initialize(source, width, height, WICBitmapInterpolationModeFant), "IWICBitmapScaler::Initialize");
    sized = scaler.Get();
  }
  ComPtr<IWICFormatConverter> converter;
  Check(wic->CreateFormatConverter(converter.Out()), "CreateFormatConverter");
  Check(converter->Initialize(sized, GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone, nullptr, 0,
                              WICBitmapPaletteTypeCustom),
        "IWICFormatConverter::Initialize");
  Pixels p{width, height, std::vector<std::uint8_t>(static_cast<size_t>(width) * height * 4)};
  Check(converter->CopyPixels(nullptr, width * 4, static_cast<UINT>(p.bgra.size()), p.bgra.data()),
        "IWICBitmapSource::CopyPixels");
  return p;
}

}  // namespace

Picture Picture::FromResource(HINSTANCE instance, int id, int width, int height) {
  HRSRC info = FindResourceW(instance, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(10) /* RT_RCDATA */);
  HGLOBAL loaded = info ? LoadResource(instance, info) : nullptr;
  const auto* data = loaded ? static_cast<const std::uint8_t*>(LockResource(loaded)) : nullptr;
  if (!data) throw LastWin32Error("FindResource", Cp1254FromUtf8(u8"Resim bulunamadı"));
  const DWORD size = SizeofResource(instance, info);

  ComPtr<IWICImagingFactory> holder;
  IWICImagingFactory* wic = Factory(holder);
  Pixels pixels;
  if (size >= 2 && data[0] == 'B' && data[1] == 'M') {
    Pixels raw = DecodeBmp(data, size);
    ComPtr<IWICBitmap> bitmap;
    Check(wic->CreateBitmapFromMemory(raw.width, raw.height, GUID_WICPixelFormat32bppPBGRA, raw.width * 4,
                                      static_cast<UINT>(raw.bgra.size()), raw.bgra.data(), bitmap.Out()),
          "CreateBitmapFromMemory");
    pixels = Convert(wic, bitmap.Get(), width, height);
  } else {
    ComPtr<IWICStream> stream;
    Check(wic->CreateStream(stream.Out()), "CreateStream");
    Check(stream->InitializeFromMemory(const_cast<BYTE*>(data), size), "IWICStream::InitializeFromMemory");
    ComPtr<IWICBitmapDecoder> decoder;
    Check(wic->CreateDecoderFromStream(stream.Get(), nullptr, WICDecodeMetadataCacheOnDemand, decoder.Out()),
          "CreateDecoderFromStream");
    ComPtr<IWICBitmapFrameDecode> frame;
    Check(decoder->GetFrame(0, frame.Out()), "IWICBitmapDecoder::GetFrame");
    pixels = Convert(wic, frame.Get(), width, height);
  }

  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = width;
  bi.bmiHeader.biHeight = -height;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!dib) throw LastWin32Error("CreateDIBSection", Cp1254FromUtf8(u8"Resim oluşturulamadı"));
  std::memcpy(bits, pixels.bgra.data(), pixels.bgra.size());
  Picture picture;
  picture.bitmap_.Reset(dib);
  picture.width_ = width;
  picture.height_ = height;
  return picture;
}

void Picture::Draw(HDC dc, int x, int y) const {
  if (!bitmap_) return;
  MemoryDc source(dc, bitmap_.Get());
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  GdiAlphaBlend(dc, x, y, width_, height_, source.Get(), 0, 0, width_, height_, blend);
}
