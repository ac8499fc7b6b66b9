#!/usr/bin/python3
"""Prints the complexity fit of each scale benchmark and the code page's
Turkish-to-ASCII cost per character, from Google Benchmark's JSON output."""
import json
import sys

runs = json.load(open(sys.argv[1]))["benchmarks"]
import math

fits = {r["name"][:-5]: r for r in runs if r["name"].endswith("_BigO")}
rms = {r["name"][:-4]: r for r in runs if r["name"].endswith("_RMS")}


def slope(name):
    """The exponent k of time ~ N^k, least squares over the sizes measured."""
    pts = [(math.log(int(r["name"].split("/")[1])), math.log(r["cpu_time"])) for r in runs
           if r["name"].startswith(name + "/") and not r.get("error_occurred")]
    mx, my = sum(x for x, _ in pts) / len(pts), sum(y for _, y in pts) / len(pts)
    return sum((x - mx) * (y - my) for x, y in pts) / sum((x - mx) ** 2 for x, _ in pts), len(pts)


print("\n" + "family".ljust(21) + "linear fit, ns a byte (RMS)".ljust(31) + "exponent k of time ~ N^k (sizes)")
for name, r in fits.items():
    k, n = slope(name)
    print(f"{name:20} {r['cpu_coefficient']:.3g} ({rms[name]['rms'] * 100:.0f} %)".ljust(52)
          + f"{k:.2f} ({n})")


def per_byte(name):
    sized = [r for r in runs if r["name"].startswith(name + "/") and not r.get("error_occurred")]
    big = max(sized, key=lambda r: int(r["name"].split("/")[1]))
    return big["cpu_time"] / int(big["name"].split("/")[1]), big["name"].split("/")[1]


for to, ascii_, turkish in (("to UTF-16", "ToUtf16Ascii", "ToUtf16Turkish"),
                            ("from UTF-16", "FromUtf16Ascii", "FromUtf16Turkish")):
    (a, size), (t, _) = per_byte(ascii_), per_byte(turkish)
    print(f"Windows-1254 {to}: Turkish letters {t * 1000:.2f} ns, ASCII {a * 1000:.2f} ns a character "
          f"({t / a:.1f} x ASCII, at {size} bytes)")
