"""What the picture tests of the login window share: the client area as the
screen shows it, the property check that needs no reference, and the
comparison with a committed reference picture.

The screen is read from the X server (`import -window root`), not from the
program: what a user would see, whatever the program believes it painted.
Xvfb's empty colour is black (0, 0, 0), and Wine gives a window's stored
surface back when something passes over it, so a part that was never painted
stays black and can be found.

References live in tests/e2e/references/<name>.png. With
TOVIRA_UPDATE_REFERENCES=1 (scripts/update-references.sh) a comparison writes
what it sees as the new reference instead of comparing. A failing comparison
writes <name>-expected.png, <name>-seen.png and <name>-difference.png to
<output>/pictures.
"""
import contextlib
import os
import re
import subprocess

from PIL import Image, ImageChops, ImageFilter

from launcher import CONTROL_IDS
from wine_session import ROOT, HarnessError, output_dir, wait_until

REFERENCES = ROOT / "tests/e2e/references"
UPDATING = os.environ.get("TOVIRA_UPDATE_REFERENCES") == "1"

# The tolerance of a comparison. A pixel differs when each of its channels is
# more than CHANNEL apart from the reference's pixel at the same place and
# at every place one pixel around it (font hinting and a Wine version move
# glyph edges by a pixel), in both directions. A picture fails when more than
# WHOLE_SHARE of the client area differs, or more than PLACE_SHARE of one
# control's place (a label or a focus mark is small beside the whole).
CHANNEL = 48
WHOLE_SHARE = 0.005
PLACE_SHARE = 0.04

# An unpainted area: a square of the empty colour this wide at 96 dpi.
# Text strokes and the edit boxes' one-pixel frames are thinner.
EMPTY = (0, 0, 0)
EMPTY_SQUARE_96 = 5

# The places at 96 dpi of the parts the form paints, which have no window
# to read back (test_accessibility.py finds them there through the form's
# accessible children); IMAGE1 fills the client area.
PAINTED_PLACES = {
    "IMAGE2": (240, 72, 89, 33),
    "IMAGE3": (376, 72, 105, 33),
    "HOTSPOTIMAGE2": (152, 181, 401, 132),
    "SLABEL1": (176, 324, 101, 18),
    "SLABEL2": (176, 356, 37, 18),
}

LABEL_COLOUR = (0x00, 0x80, 0xFF)
BUTTON_TEXT_COLOUR = (0xFF, 0xFF, 0xFF)
WINDOW_TEXT_COLOUR = (0x00, 0x00, 0x00)


def grab(session, rect):
    """The screen's pixels in rect {x, y, w, h} (screen coordinates), as RGB."""
    raw = session.tmp / "grab.png"
    subprocess.run(["import", "-window", "root", "-crop", f"{rect['w']}x{rect['h']}+{rect['x']}+{rect['y']}",
                    "+repage", str(raw)], env=session.env, check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL, timeout=30)
    with Image.open(raw) as img:
        return img.convert("RGB")


def client_rect(window):
    o, c = window["client_origin"], window["client"]
    return {"x": o["x"], "y": o["y"], "w": c["w"], "h": c["h"]}


def park_pointer(session):
    """The pointer to the screen's corner, off the window: a control under it
    would be drawn highlighted, and where the last test left it is chance."""
    where = subprocess.run(["xdotool", "getmouselocation"], env=session.env, stdout=subprocess.PIPE,
                           stderr=subprocess.DEVNULL, timeout=30).stdout.split()
    # --sync waits for a movement, so only when there is one to make.
    if where[:2] != [b"x:0", b"y:0"]:
        session.xdotool("mousemove", "--sync", "0", "0")


DESKTOP_KEY = r"HKCU\Control Panel\Desktop"


def caret_blink(session):
    """The caret's blink time as the prefix keeps it (text, ms), or None when unset."""
    out = session._run(["wine", "reg", "query", DESKTOP_KEY, "/v", "CursorBlinkRate"], timeout=60)
    found = re.search(rb"CursorBlinkRate\s+REG_SZ\s+(\S+)", out or b"")
    return found.group(1).decode() if found else None


def set_caret_blink(session, rate):
    """The caret's blink time for programs started from now on ("-1": shown
    without blinking; None: the prefix's default)."""
    if rate is None:
        session._run(["wine", "reg", "delete", DESKTOP_KEY, "/v", "CursorBlinkRate", "/f"], timeout=60)
    else:
        session._run(["wine", "reg", "add", DESKTOP_KEY, "/v", "CursorBlinkRate", "/t", "REG_SZ", "/d", rate,
                      "/f"], timeout=60)


def client_picture(launcher, window=None):
    """The login window's client area as the screen shows it, and the window
    read back, with the session's dpi. The pointer is parked first (see
    park_pointer)."""
    park_pointer(launcher.session)
    window = window or launcher.main_window()
    if not window:
        raise HarnessError("no login window")
    return grab(launcher.session, client_rect(window)), dict(window, dpi=launcher.session.dpi)


def _scaled(v, dpi):
    return (v * dpi + 48) // 96  # as Windows' MulDiv rounds


def painted_places(window, dpi):
    """The painted parts' places in client coordinates at dpi."""
    got = {name: dict(zip("xywh", (_scaled(v, dpi) for v in place))) for name, place in PAINTED_PLACES.items()}
    got["IMAGE1"] = {"x": 0, "y": 0, "w": window["client"]["w"], "h": window["client"]["h"]}
    return got


def places(window):
    """Control name -> its place in client coordinates: the controls' as read
    back, the painted parts' from their places at the window's dpi."""
    names = {v: k for k, v in CONTROL_IDS.items()}
    got = painted_places(window, window.get("dpi", 96))
    got.update({names[c["id"]]: c["rect"] for c in window["controls"] if c["id"] in names and c["visible"]})
    return got


def crop(img, r):
    return img.crop((r["x"], r["y"], r["x"] + r["w"], r["y"] + r["h"]))


def black_share(img):
    """The share of pixels in the empty colour."""
    return _empty_mask(img).histogram()[255] / (img.width * img.height)


def _empty_mask(img):
    r, g, b = (band.point(lambda v: 255 if v == 0 else 0) for band in img.split())
    return ImageChops.multiply(ImageChops.multiply(r, g), b)


def unpainted(img, dpi, leave_out=()):
    """The bounding box and pixel count of the squares of the empty colour
    (EMPTY_SQUARE_96 at 96 dpi, scaled), or None when there are none.
    leave_out: places {x, y, w, h} whose own black is meant (a radio
    button's dot)."""
    side = max(3, EMPTY_SQUARE_96 * dpi // 96) | 1
    mask = _empty_mask(img)
    for r in leave_out:
        mask.paste(0, (r["x"], r["y"], r["x"] + r["w"], r["y"] + r["h"]))
    eroded = mask.filter(ImageFilter.MinFilter(side))
    count = eroded.histogram()[255]
    return (eroded.getbbox(), count) if count else None


def near(colour, target, within=60):
    return all(abs(a - b) <= within for a, b in zip(colour, target))


def colour_share(img, target, within=60):
    """The share of pixels within `within` of target in every channel."""
    bands = [band.point(lambda v, t=t: 255 if abs(v - t) <= within else 0) for band, t in zip(img.split(), target)]
    mask = ImageChops.multiply(ImageChops.multiply(bands[0], bands[1]), bands[2])
    return mask.histogram()[255] / (img.width * img.height)


def property_faults(img, window, dpi):
    """What breaks the window's whole picture, needing no reference: an
    unpainted area, a control's place in one colour, a text not drawn.
    Returns the faults as texts (empty when whole)."""
    faults = []
    where = places(window)
    # The radio buttons' dots are black: their places are checked by their colours.
    hole = unpainted(img, dpi, [r for name, r in where.items() if name.startswith("RB_")])
    if hole:
        faults.append(f"unpainted (empty colour) squares: {hole[1]} px within {hole[0]}")
    for name, r in where.items():
        part = crop(img, r)
        if len(part.getcolors(maxcolors=4) or range(5)) < 2:
            faults.append(f"{name} painted in one colour {part.getpixel((0, 0))}")
    # The texts drawn in their own colours: the labels' blue, the white word
    # on the sign-in button, the check box's caption.
    texts = [("SLABEL1", LABEL_COLOUR, 0.04), ("SLABEL2", LABEL_COLOUR, 0.04), ("BTN_GIRIS", BUTTON_TEXT_COLOUR, 0.02)]
    for name, colour, least in texts:
        if name in where and colour_share(crop(img, where[name]), colour) < least:
            faults.append(f"the text of {name} not shown (too little of colour {colour})")
    if "CHB_HATIRLA" in where:
        r = dict(where["CHB_HATIRLA"])
        caption = dict(r, x=r["x"] + r["h"], w=r["w"] - r["h"])  # right of the box itself
        if colour_share(crop(img, caption), WINDOW_TEXT_COLOUR, within=160) < 0.04:
            faults.append("the caption of CHB_HATIRLA not shown")
    return faults


def assert_whole(launcher, name, window=None, timeout=10):
    """Waits until the client area passes the property check; fails with the
    faults and the picture kept as <output>/pictures/<name>-seen.png."""
    seen = {}

    def whole():
        img, w = client_picture(launcher, window)
        seen.update(img=img, faults=property_faults(img, w, launcher.session.dpi))
        return not seen["faults"]

    try:
        wait_until(whole, timeout, interval=0.3, what=f"{name}: the whole window shown")
    except HarnessError:
        path = _kept(seen["img"], f"{name}-seen")
        raise AssertionError(f"{name}: {'; '.join(seen['faults'])} (seen: {path})") from None
    _kept(seen["img"], name, folder="screenshots")
    return seen["img"]


def _kept(img, name, folder="pictures"):
    target = output_dir() / folder
    target.mkdir(parents=True, exist_ok=True)
    path = target / f"{name}.png"
    img.save(path, optimize=True)
    return path


def _channel_max(a, b):
    """Per pixel, the largest channel difference of a and b, as one band."""
    r, g, b_ = ImageChops.difference(a, b).split()
    return ImageChops.lighter(ImageChops.lighter(r, g), b_)


def _shifted(img, dx, dy):
    return ImageChops.offset(img, dx, dy)


def difference(expected, seen):
    """One band: per pixel the least channel difference between one picture's
    pixel and the other's pixels one around it, the larger of both ways."""
    ways = []
    for a, b in ((seen, expected), (expected, seen)):
        least = None
        for dx in (-1, 0, 1):
            for dy in (-1, 0, 1):
                d = _channel_max(a, _shifted(b, dx, dy))
                least = d if least is None else ImageChops.darker(least, d)
        ways.append(least)
    return ImageChops.lighter(*ways)


def differing(diff, box=None):
    part = diff.crop(box) if box else diff
    over = part.point(lambda v: 255 if v > CHANNEL else 0)
    return over.histogram()[255] / max(1, part.width * part.height)


def compare(seen, window, name):
    """Compares seen with the reference <name>.png within the tolerance above
    (or writes it as the reference when updating). On a failure the expected,
    seen and difference pictures go to <output>/pictures; returns the faults."""
    reference = REFERENCES / f"{name}.png"
    if UPDATING:
        REFERENCES.mkdir(parents=True, exist_ok=True)
        # Written without time or text chunks, so the same pixels give the same file.
        seen.save(reference, optimize=True)
        return []
    if not reference.is_file():
        path = _kept(seen, f"{name}-seen")
        return [f"no reference {reference.relative_to(ROOT)} (seen: {path}; scripts/update-references.sh writes it)"]
    with Image.open(reference) as img:
        expected = img.convert("RGB")
    faults = []
    if expected.size != seen.size:
        faults.append(f"size {seen.size} where the reference has {expected.size}")
    else:
        faults, diff = _unlike(expected, seen, window)
    if faults:
        _kept(expected, f"{name}-expected")
        _kept(seen, f"{name}-seen")
        if expected.size == seen.size:
            # Differing pixels in red over a pale copy of what was seen.
            pale = Image.blend(seen, Image.new("RGB", seen.size, (255, 255, 255)), 0.7)
            over = diff.point(lambda v: 255 if v > CHANNEL else 0)
            _kept(Image.composite(Image.new("RGB", seen.size, (255, 0, 0)), pale, over), f"{name}-difference")
    return faults


def assert_looks_like(launcher, name, timeout=10, whole=True):
    """The window whole (property check, unless `whole` is false: something
    lies over it) and like its reference <name>.png; the picture is retried
    until the timeout, as the window may still be catching up with what was
    just done. When updating, the picture is written once two in a row agree
    (within the tolerance), so that no passing state becomes the reference."""
    last = {}

    def matches():
        img, w = client_picture(launcher)
        faults = property_faults(img, w, launcher.session.dpi) if whole else []
        if not faults and UPDATING:
            before = last.get("img")
            if before is None or before.size != img.size:
                faults = ["not settled"]
            else:
                faults = [f"not settled: {f}" for f in _unlike(before, img, w)[0]]
        elif not faults:
            faults = compare(img, w, name)
        last.update(img=img, window=w, faults=faults)
        return not faults

    try:
        wait_until(matches, timeout, interval=0.5, what=name)
    except HarnessError:
        raise AssertionError(f"{name}: {'; '.join(last['faults'])} (pictures in {output_dir() / 'pictures'})") \
            from None
    if UPDATING:
        compare(last["img"], last["window"], name)
    _kept(last["img"], name, folder="screenshots")
    return last["img"]


def _unlike(a, b, window):
    """What differs between two pictures of the window beyond the tolerance, as texts."""
    diff = difference(a, b)
    faults = []
    whole = differing(diff)
    if whole > WHOLE_SHARE:
        faults.append(f"{whole:.2%} of the area differs (at most {WHOLE_SHARE:.1%})")
    for control, r in places(window).items():
        if control == "IMAGE1":
            continue
        share = differing(diff, (r["x"], r["y"], r["x"] + r["w"], r["y"] + r["h"]))
        if share > PLACE_SHARE:
            faults.append(f"{share:.1%} of {control}'s place differs (at most {PLACE_SHARE:.0%})")
    return faults, diff


@contextlib.contextmanager
def without_window_manager(session):
    """The display without its window manager for the block (windows with
    no frame, as on a bare X server); the manager comes back after."""
    manager = session.window_manager
    manager.terminate()
    manager.wait(10)
    try:
        yield
    finally:
        # Its mark on the root would make the new manager look ready at once.
        subprocess.run(["xprop", "-root", "-remove", "_NET_SUPPORTING_WM_CHECK"], env=session.env,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=10)
        for attempt in range(3):
            try:
                session._start_window_manager()
                break
            except HarnessError:
                if attempt == 2:
                    raise


def x_window_of(session, caption, visible=True, timeout=10):
    """The X window id of the (visible) window with exactly this caption,
    waited for: Wine names its X windows a moment after it makes them."""
    pattern = "^" + re.escape(caption) + "$"

    def found():
        out = subprocess.run(["xdotool", "search", *(["--onlyvisible"] if visible else []), "--name", pattern],
                             env=session.env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=30).stdout
        return out.split()[-1].decode() if out.split() else None

    return wait_until(found, timeout, interval=0.2, what=f"an X window named {caption!r}")


def x_window_visible(session, xid):
    """Whether the X window is mapped and viewable (not minimised)."""
    out = subprocess.run(["xwininfo", "-id", xid], env=session.env, stdout=subprocess.PIPE,
                         stderr=subprocess.DEVNULL, timeout=30).stdout
    return b"IsViewable" in out
