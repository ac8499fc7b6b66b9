#!/usr/bin/python3
"""Draws the login window's pictures: plain shapes and words, nothing taken
from another program. Run with Debian's python3 (python3-pil); the outputs
are committed beside this script and embedded by ui/Anamen.rc.

  background.jpg  705 x 560  light blue with two white panels
  giris.bmp       348 x 37   24-bit, "Giriş" in white on a blue bar
  chrome.bmp       90 x 29   32-bit with alpha, a round mark and "Chrome"
  mozilla.bmp      92 x 29   32-bit with alpha, a round mark and "Mozilla"
  logo.bmp        183 x 125  32-bit with alpha, the firm's mark
"""
import struct
from pathlib import Path

from PIL import Image, ImageDraw, ImageFont

HERE = Path(__file__).resolve().parent
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"


def font(path, size):
    return ImageFont.truetype(path, size)


def write_bmp(img, path):
    """A bottom-up BMP: 24-bit for RGB, 32-bit BGRA (straight alpha) for RGBA."""
    bpp = 32 if img.mode == "RGBA" else 24
    w, h = img.size
    stride = (w * bpp // 8 + 3) & ~3
    rows = []
    px = img.load()
    for y in range(h - 1, -1, -1):
        row = bytearray()
        for x in range(w):
            p = px[x, y]
            row += bytes((p[2], p[1], p[0])) + (bytes((p[3],)) if bpp == 32 else b"")
        row += b"\0" * (stride - len(row))
        rows.append(bytes(row))
    data = b"".join(rows)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, bpp, 0, len(data), 3780, 3780, 0, 0)
    head = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(data), 0, 0, 14 + len(info))
    path.write_bytes(head + info + data)


def background():
    img = Image.new("RGB", (705, 560), (198, 224, 246))
    d = ImageDraw.Draw(img)
    # Soft bands so the picture reads as a background, not a flat fill.
    for y in range(560):
        shade = int(18 * y / 560)
        d.line([(0, y), (704, y)], fill=(206 - shade, 228 - shade, 248 - shade // 2))
    # Upper panel: the browser choice.
    d.rounded_rectangle([196, 58, 508, 118], radius=10, fill="white", outline=(150, 190, 230))
    # Lower panel: logo, fields, check box and the sign-in button.
    d.rounded_rectangle([140, 168, 566, 496], radius=12, fill="white", outline=(150, 190, 230))
    img.save(HERE / "background.jpg", quality=92)


def giris():
    img = Image.new("RGB", (348, 37), (0, 102, 204))
    d = ImageDraw.Draw(img)
    d.rectangle([0, 0, 347, 17], fill=(20, 122, 222))
    f = font(BOLD, 18)
    box = d.textbbox((0, 0), "Giriş", font=f)
    d.text(((348 - (box[2] - box[0])) // 2 - box[0], (37 - (box[3] - box[1])) // 2 - box[1]), "Giriş",
           font=f, fill="white")
    write_bmp(img, HERE / "giris.bmp")


def browser_label(word, colour, size, path):
    img = Image.new("RGBA", size, (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    d.ellipse([1, 3, 23, 25], fill=colour + (255,))
    d.ellipse([8, 10, 16, 18], fill=(255, 255, 255, 255))
    d.text((28, 5), word, font=font(BOLD, 13), fill=(60, 60, 60, 255))
    write_bmp(img, path)


def logo():
    img = Image.new("RGBA", (183, 125), (255, 255, 255, 0))
    d = ImageDraw.Draw(img)
    d.rounded_rectangle([46, 4, 136, 70], radius=14, fill=(0, 128, 255, 235))
    d.polygon([(62, 56), (91, 16), (120, 56)], fill=(255, 255, 255, 255))
    f = font(BOLD, 22)
    box = d.textbbox((0, 0), "Brevanis", font=f)
    d.text(((183 - (box[2] - box[0])) // 2 - box[0], 78), "Brevanis", font=f, fill=(0, 80, 160, 255))
    g = font(FONT, 11)
    box = d.textbbox((0, 0), "B2B Sipariş", font=g)
    d.text(((183 - (box[2] - box[0])) // 2 - box[0], 107), "B2B Sipariş", font=g, fill=(90, 90, 90, 255))
    write_bmp(img, HERE / "logo.bmp")


if __name__ == "__main__":
    background()
    giris()
    browser_label("Chrome", (52, 168, 83), (90, 29), HERE / "chrome.bmp")
    browser_label("Mozilla", (230, 96, 0), (92, 29), HERE / "mozilla.bmp")
    logo()
