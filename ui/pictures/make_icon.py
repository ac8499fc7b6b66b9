#!/usr/bin/python3
"""Draws the application icon, ToviraB2b.ico: a blue tile with a white "T"
and an orange step, drawn anew at each size so that its strokes sit on whole
pixels (sharp at 16, 24 and 32 px for 96, 144 and 192 dpi, and at the large
and file sizes up to 96 px). Run with Debian's python3 (python3-pil); the
output is committed beside this script and embedded by ui/Anamen.rc. The
same PIL gives the same bytes: nothing in the file depends on the time.

The 16 and 32 px icons, the system's small and large ones at 96 dpi, are
32-bit bitmaps with an AND mask (what every reader of icons takes); the other
sizes are PNG (read by Windows since Vista), which keeps the file small.
"""
import io
import struct
from pathlib import Path

from PIL import Image, ImageDraw

HERE = Path(__file__).resolve().parent
SIZES = (16, 24, 32, 48, 64, 72, 96)
BITMAPS = (16, 32)
BLUE = (31, 95, 168, 255)
WHITE = (255, 255, 255, 255)
ORANGE = (245, 150, 30, 255)


def tile(size):
    """The rounded tile, smoothed by drawing large and scaling down."""
    k = 8
    big = Image.new("RGBA", (size * k, size * k), (0, 0, 0, 0))
    margin = 0 if size <= 16 else max(1, size // 24)
    radius = max(2, round(size * 0.18))
    ImageDraw.Draw(big).rounded_rectangle(
        [margin * k, margin * k, (size - margin) * k - 1, (size - margin) * k - 1], radius * k, fill=BLUE)
    return big.resize((size, size), Image.BOX)


def draw(size):
    img = tile(size)
    d = ImageDraw.Draw(img)
    stroke = max(2, round(size * 0.16))
    left, right = round(size * 0.22), size - round(size * 0.22)
    top = round(size * 0.22)
    bottom = size - round(size * 0.20)
    # The "T": a bar and a stem centred under it, on whole pixels.
    d.rectangle([left, top, right - 1, top + stroke - 1], fill=WHITE)
    stem = (left + right - stroke) // 2
    d.rectangle([stem, top + stroke, stem + stroke - 1, bottom - 1], fill=WHITE)
    # The orange step beside the stem's foot.
    step = max(2, stroke * 3 // 4)
    x = stem + stroke + max(1, stroke // 2)
    d.rectangle([x, bottom - step, min(right, x + step) - 1, bottom - 1], fill=ORANGE)
    return img


def bitmap_entry(img):
    """BITMAPINFOHEADER (double height), bottom-up BGRA rows, then the AND mask."""
    w, h = img.size
    px = img.load()
    rows = b"".join(bytes(c for x in range(w) for c in (px[x, y][2], px[x, y][1], px[x, y][0], px[x, y][3]))
                    for y in range(h - 1, -1, -1))
    mask_stride = ((w + 31) // 32) * 4
    mask = bytearray()
    for y in range(h - 1, -1, -1):
        row = bytearray(mask_stride)
        for x in range(w):
            if px[x, y][3] == 0:
                row[x // 8] |= 0x80 >> (x % 8)
        mask += row
    header = struct.pack("<IiiHHIIiiII", 40, w, h * 2, 1, 32, 0, len(rows) + len(mask), 0, 0, 0, 0)
    return header + rows + bytes(mask)


def png_entry(img):
    out = io.BytesIO()
    img.save(out, "PNG", optimize=True)
    return out.getvalue()


def write_ico(images, path):
    entries = [bitmap_entry(i) if i.size[0] in BITMAPS else png_entry(i) for i in images]
    offset = 6 + 16 * len(images)
    head = struct.pack("<HHH", 0, 1, len(images))
    for img, data in zip(images, entries):
        w = img.size[0]
        head += struct.pack("<BBBBHHII", w % 256, w % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    path.write_bytes(head + b"".join(entries))


if __name__ == "__main__":
    write_ico([draw(s) for s in SIZES], HERE / "ToviraB2b.ico")
