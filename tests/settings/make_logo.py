#!/usr/bin/python3
"""Writes the test logo tests/settings/logo.bmp: a 32-bit bitmap with alpha of
183 x 125, the kind of the firm's logo: white, a green bar, a red disc whose
rim fades out (alpha below 255), stored bottom-up with a plain 40-byte header;
and beside it the logos that the configure step refuses: logo-24bit.bmp (no
alpha), logo-small.bmp (another size), logo-cut.bmp (its pixels cut off)."""
import struct
from pathlib import Path

W, H = 183, 125
FOLDER = Path(__file__).resolve().parent


def pixel(x, y):
    if 20 <= x < 163 and 90 <= y < 110:
        return (30, 140, 60, 255)  # green bar
    d = ((x - 91) ** 2 + (y - 45) ** 2) ** 0.5
    if d < 30:
        return (200, 30, 30, 255)
    if d < 36:
        return (200, 30, 30, int(255 * (36 - d) / 6))  # fading rim
    return (255, 255, 255, 255)


def bmp(width, height, bits, cut=False):
    rows = bytearray()
    stride = (width * bits // 8 + 3) // 4 * 4
    for y in reversed(range(height)):  # bottom-up
        row = bytearray()
        for x in range(width):
            r, g, b, a = pixel(x, y)
            row += bytes((b, g, r, a) if bits == 32 else (b, g, r))
        rows += row + bytes(stride - len(row))
    if cut:
        rows = rows[:1000]
    header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0, len(rows), 3780, 3780, 0, 0)
    file_header = struct.pack("<2sIHHI", b"BM", 14 + len(header) + len(rows), 0, 0, 14 + len(header))
    return file_header + header + rows


def main():
    (FOLDER / "logo.bmp").write_bytes(bmp(W, H, 32))
    (FOLDER / "logo-24bit.bmp").write_bytes(bmp(4, 2, 24))
    (FOLDER / "logo-small.bmp").write_bytes(bmp(12, 8, 32))
    (FOLDER / "logo-cut.bmp").write_bytes(bmp(W, H, 32, cut=True))


if __name__ == "__main__":
    main()
