"""The shipped file itself, read from outside: what its bytes give away,
what Windows shows of it, its signature and its checksum."""
import hashlib
import json
import os
import shutil
import subprocess

import pytest

from config_service import read_settings
from helpers import run
from signing_support import verify
from wine_session import ROOT

SETTINGS = read_settings()
EXE = ROOT / "build/win32-test/ToviraB2b.exe"


@pytest.fixture(scope="module", params=["ToviraB2b.exe", "ToviraB2bTm.exe"])
def exe_bytes(request):
    exe = EXE.with_name(request.param)
    if not exe.is_file():
        pytest.skip(f"{exe} is not built")
    return exe.read_bytes()


@pytest.mark.parametrize("key", ["UpdaterAccessWord", "ConnectionInfoUrl", "WebBaseUrl", "VersionUrl",
                                 "UpdateInfoUrl"])
def test_secrets_of_the_settings_are_not_in_the_exe_in_plain(exe_bytes, key):
    value = SETTINGS[key]
    for form in (value.encode("cp1254"), value.encode("utf-16-le")):
        assert form not in exe_bytes
    # Not a stored prefix either (the addresses end in a request number).
    assert value[:12].encode("cp1254") not in exe_bytes


# ---- What Windows shows in the file's properties -------------------------

def pe_file():
    pefile = pytest.importorskip("pefile")
    if not EXE.is_file():
        pytest.skip(f"{EXE} is not built")
    return pefile, pefile.PE(str(EXE))


def test_version_resource_names_the_product_the_build_and_the_firm():
    _, pe = pe_file()
    strings = {}
    for info in pe.FileInfo[0]:
        if info.Key == b"StringFileInfo":
            for table in info.StringTable:
                assert table.LangID == b"041F04B0"  # Turkish, UTF-16
                strings = {k.decode(): v.decode() for k, v in table.entries.items()}
    stamp = SETTINGS["BuildStamp"]
    assert strings["ProductName"] == "Tovira B2b"
    assert strings["FileDescription"] == "Tovira B2b"
    assert strings["Comments"] == SETTINGS["FirmCode"]
    assert strings["FileVersion"] == strings["ProductVersion"] == stamp
    assert strings["OriginalFilename"] == "ToviraB2b.exe"
    fixed = pe.VS_FIXEDFILEINFO[0]
    numbers = (int(stamp[:4]), int(stamp[4:6]), int(stamp[6:]), 0)  # a YYYYMMDD stamp
    for ms, ls in ((fixed.FileVersionMS, fixed.FileVersionLS), (fixed.ProductVersionMS, fixed.ProductVersionLS)):
        assert (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF) == numbers
    assert fixed.FileType == 1  # an application


# Windows' known DLLs, loaded from the system folder whatever lies beside the
# exe (those of both Windows 7 and 10, 32-bit): the only DLLs the exe may
# import. Every other library it loads itself, from the system folder only.
KNOWN_DLLS = {
    "advapi32.dll", "clbcatq.dll", "comdlg32.dll", "difxapi.dll", "gdi32.dll", "imagehlp.dll", "imm32.dll",
    "kernel32.dll", "msctf.dll", "msvcrt.dll", "normaliz.dll", "nsi.dll", "ole32.dll", "oleaut32.dll",
    "psapi.dll", "rpcrt4.dll", "sechost.dll", "setupapi.dll", "shell32.dll", "shlwapi.dll", "user32.dll",
    "wldap32.dll", "ws2_32.dll",
}


@pytest.mark.parametrize("exe", [EXE, ROOT / "build/win32/ToviraB2b.exe", EXE.with_name("ToviraB2bTm.exe"),
                                 ROOT / "build/win32/ToviraB2bTm.exe"],
                         ids=["test build", "shipped build", "test updater", "shipped updater"])
def test_imports_only_known_dlls(exe):
    pefile = pytest.importorskip("pefile")
    if not exe.is_file():
        pytest.skip(f"{exe} is not built")
    pe = pefile.PE(str(exe))
    imported = {entry.dll.decode().lower() for entry in pe.DIRECTORY_ENTRY_IMPORT}
    assert imported <= KNOWN_DLLS, f"imported from a DLL Windows looks for beside the exe: {imported - KNOWN_DLLS}"
    # No delay-loaded import either: its loader would search the exe's folder too.
    assert not getattr(pe, "DIRECTORY_ENTRY_DELAY_IMPORT", None)


def resources(pe, pefile, kind):
    for entry in pe.DIRECTORY_ENTRY_RESOURCE.entries:
        if entry.id == pefile.RESOURCE_TYPE[kind]:
            for item in entry.directory.entries:
                lang = item.directory.entries[0]
                yield item.id, pe.get_data(lang.data.struct.OffsetToData, lang.data.struct.Size)


def test_firm_code_for_the_drawn_mark_and_the_firms_logo_in_the_resources():
    """The test build draws its own mark with the firm code; the HTTPS build
    carries the firm's logo of its settings, byte for byte."""
    import struct

    pefile, pe = pe_file()
    strings = dict(resources(pe, pefile, "RT_STRING"))
    # String 300 is the first of block 300 // 16 + 1: a UTF-16 length, then the text.
    block = strings[300 // 16 + 1]
    skipped = 0
    for _ in range(300 % 16):
        skipped += 2 + 2 * struct.unpack_from("<H", block, skipped)[0]
    length = struct.unpack_from("<H", block, skipped)[0]
    assert block[skipped + 2:skipped + 2 + 2 * length].decode("utf-16-le") == SETTINGS["FirmCode"]
    assert 301 not in dict(resources(pe, pefile, "RT_RCDATA"))

    https = ROOT / "build/win32-test/https/ToviraB2b.exe"
    if not https.is_file():
        pytest.skip(f"{https} is not built")
    logos = dict(resources(pefile.PE(str(https)), pefile, "RT_RCDATA"))
    assert logos[301] == (ROOT / "tests/settings/logo.bmp").read_bytes()


def test_application_icon_holds_every_size_a_desk_asks_for():
    import io
    import struct
    from PIL import Image

    pefile, pe = pe_file()
    groups = list(resources(pe, pefile, "RT_GROUP_ICON"))
    icons = dict(resources(pe, pefile, "RT_ICON"))
    # The file's icon is the first group: ours.
    assert groups and groups[0][0] == 1
    data = groups[0][1]
    _, kind, count = struct.unpack_from("<HHH", data)
    assert kind == 1
    sizes = {}
    for i in range(count):
        w, h, _, _, planes, bits, length, icon_id = struct.unpack_from("<BBBBHHIH", data, 6 + 14 * i)
        sizes[w or 256] = icon_id
        assert (w, bits) == (h, 32) and len(icons[icon_id]) == length
    # Small, large and file icons at 96, 144 and 192 dpi, each drawn at its own size.
    assert {16, 24, 32, 48, 64, 72, 96} <= set(sizes)
    for size, icon_id in sizes.items():
        blob = icons[icon_id]
        if blob.startswith(b"\x89PNG"):
            image = Image.open(io.BytesIO(blob))
            assert image.size == (size, size) and image.mode == "RGBA"
        else:
            header, width, height, _, bits = struct.unpack_from("<IiiHH", blob)
            assert (header, width, height, bits) == (40, size, 2 * size, 32)
    assert sum(len(icons[i]) for i in sizes.values()) < 12 * 1024  # the exe ships small


# ---- Signing and the checksum --------------------------------------------

SHIP = ROOT / "scripts/ship-exe.sh"


@pytest.fixture
def exe_copy(tmp_path):
    if not EXE.is_file():
        pytest.skip(f"{EXE} is not built")
    target = tmp_path / "ToviraB2b.exe"
    shutil.copy(EXE, target)
    return target


def checksum_holds(exe):
    line = (exe.parent / "ToviraB2b.exe.sha256").read_text()
    assert line == f"{hashlib.sha256(exe.read_bytes()).hexdigest()}  ToviraB2b.exe\n"
    return run(["sha256sum", "-c", "ToviraB2b.exe.sha256"], cwd=exe.parent).returncode == 0


def test_signed_with_the_given_certificate_and_checked_against_its_root(certificates, exe_copy):
    result = run([str(SHIP), str(exe_copy), str(certificates["pfx"])],
                 env={**os.environ, "TOVIRA_SIGN_PASSWORD": certificates["password"]})
    assert result.returncode == 0, result.stderr
    assert "signed with signer.pfx" in result.stdout
    assert certificates["password"] not in result.stdout + result.stderr
    assert verify(exe_copy, certificates["root"]).returncode == 0
    assert checksum_holds(exe_copy)
    # Another root does not vouch for it, and a changed byte breaks it.
    assert verify(exe_copy, certificates["other"]).returncode != 0
    data = bytearray(exe_copy.read_bytes())
    data[len(data) // 2] ^= 0xFF
    exe_copy.write_bytes(bytes(data))
    assert verify(exe_copy, certificates["root"]).returncode != 0
    assert run(["sha256sum", "-c", "ToviraB2b.exe.sha256"], cwd=exe_copy.parent).returncode != 0


def test_password_from_a_file_and_a_wrong_password_refused_without_repeating_it(certificates, exe_copy):
    good = certificates["dir"] / "pass.txt"
    good.write_text(certificates["password"])
    result = run([str(SHIP), str(exe_copy), str(certificates["pfx"])],
                 env={**os.environ, "TOVIRA_SIGN_PASSWORD_FILE": str(good)})
    assert result.returncode == 0, result.stderr
    assert verify(exe_copy, certificates["root"]).returncode == 0
    assert "certificate: CN=Tovira Test Signer,O=Brevanis; valid until " in result.stdout
    signed = exe_copy.read_bytes()

    # Signing again that fails (a wrong password, a password file not there)
    # leaves the signed exe and its checksum as they were.
    for env in ({"TOVIRA_SIGN_PASSWORD": "Yanlis-Soz-99"},
                {"TOVIRA_SIGN_PASSWORD_FILE": str(certificates["dir"] / "no-such-file")}):
        result = run([str(SHIP), str(exe_copy), str(certificates["pfx"])], env={**os.environ, **env})
        assert result.returncode != 0
        assert result.stderr.startswith("ship-exe: ")
        assert exe_copy.read_bytes() == signed and checksum_holds(exe_copy)
        assert not list(exe_copy.parent.glob(".ship-*"))
    assert "password file named by TOVIRA_SIGN_PASSWORD_FILE cannot be read" in result.stderr

    fresh = exe_copy.with_name("fresh.exe")
    shutil.copy(EXE, fresh)
    wrong = "Yanlis-Soz-99"
    result = run([str(SHIP), str(fresh), str(certificates["pfx"])],
                 env={**os.environ, "TOVIRA_SIGN_PASSWORD": wrong})
    assert result.returncode != 0
    assert "signing fresh.exe failed" in result.stderr
    assert wrong not in result.stdout + result.stderr
    assert fresh.read_bytes() == EXE.read_bytes()  # left as built


def test_without_a_certificate_unsigned_says_so_and_drops_an_old_signature(certificates, exe_copy):
    result = run([str(SHIP), str(exe_copy)])
    assert result.returncode == 0, result.stderr
    assert "NOT signed" in result.stdout
    assert verify(exe_copy, certificates["root"]).returncode != 0
    assert checksum_holds(exe_copy)

    run([str(SHIP), str(exe_copy), str(certificates["pfx"])],
        env={**os.environ, "TOVIRA_SIGN_PASSWORD": certificates["password"]})
    assert verify(exe_copy, certificates["root"]).returncode == 0
    result = run([str(SHIP), str(exe_copy)])  # an unchanged exe built again without signing
    assert "NOT signed" in result.stdout
    assert verify(exe_copy, certificates["root"]).returncode != 0
    assert checksum_holds(exe_copy)


# ---- The icon as Windows draws it, under Wine ----------------------------

BLUE, WHITE = "1f5fa8ff", "ffffffff"
# Points in 1/100 of the size: the T's bar, its stem, the tile beside the
# stem, and a corner (as tests/wine/icon_check.cpp samples them).
POINTS = ((50, 27), (50, 60), (12, 50), (0, 0))


def assert_our_icon(icon, size):
    assert (icon["width"], icon["height"]) == (size, size)
    bar, stem, tile, corner = icon["colors"]
    assert (bar, stem, tile) == (WHITE, WHITE, BLUE), icon
    assert int(corner[6:], 16) < 0x80, icon  # the tile's rounded corner lets the desk show through


def x_window_icons(session, caption):
    """The icons that Wine hands the X display for the window (what a task bar
    and a title bar show): _NET_WM_ICON, read from outside by xprop."""
    xid = subprocess.run(["xdotool", "search", "--name", caption], env=session.env, capture_output=True,
                         text=True, timeout=30).stdout.split()[0]
    out = subprocess.run(["xprop", "-id", xid, "-f", "_NET_WM_ICON", "32c", "=$0+", "_NET_WM_ICON"],
                         env=session.env, capture_output=True, text=True, timeout=30).stdout
    values = [int(v) for v in out.split("=", 1)[1].replace(",", " ").split()]
    icons = []
    while values:
        w, h, pixels, values = values[0], values[1], values[2:2 + values[0] * values[1]], values[2 + values[0] * values[1]:]
        colors = []
        for fx, fy in POINTS:
            argb = pixels[(fy * (h - 1) // 100) * w + fx * (w - 1) // 100]
            colors.append(f"{argb & 0xFFFFFF:06x}{argb >> 24:02x}")
        icons.append({"width": w, "height": h, "colors": colors})
    return icons


def test_window_and_task_bar_show_the_application_icon(service, launcher):
    from launcher import CAPTION

    run = launcher.start_ready()
    icons = x_window_icons(run.session, CAPTION)
    assert sorted(i["width"] for i in icons) == [16, 32]  # the class's small and large icons at 96 dpi
    for icon in icons:
        assert_our_icon(icon, icon["width"])
    run.key("Escape")
    assert run.wait_exit(20) == 0


def test_every_size_of_the_file_icon_loads_as_drawn(session):
    icons = json.loads(session.run_tool("icon_check.exe", "--file", "Z:" + str(session.exe).replace("/", "\\")))
    assert set(icons) == {"16", "24", "32", "48", "64", "72", "96"}
    for size, icon in icons.items():
        assert_our_icon(icon, int(size))
