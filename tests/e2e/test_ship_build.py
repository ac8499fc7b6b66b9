"""A firm's ship build (scripts/ship.sh) on the built tree: its folder under
--out holds the signed programs, the package, their checksums and the
ProductCode, the update description and the version text, and appears only
when every step passed; what it refuses is refused before anything is
built."""
import hashlib
import os
import re
import shutil
import subprocess
from pathlib import Path

import pytest

from config_service import read_settings
from helpers import free_port
from msi_support import table
from signing_support import verify
from wine_session import ROOT

pytestmark = pytest.mark.skipif(not (shutil.which("wixl") and shutil.which("osslsigncode")),
                                reason="wixl (msitools) and osslsigncode are needed")

SHIP = ROOT / "scripts/ship.sh"
DESCRIBE = ROOT / "packaging/describe.py"
PUBLISH_URL = "https://config.firm.example/paket/"
TREE = ROOT / "build/win32"
UPDATER = ROOT / "build/win32-test/tests/wine/recorder.exe"  # stands in for the firm's updater


@pytest.fixture(scope="module")
def built():
    """The settings build/win32 was configured with: shipping them relinks
    nothing, so the tree's exe stays as the other tests read it."""
    cache = TREE / "CMakeCache.txt"
    if not (TREE / "ToviraB2b.exe").is_file() or not cache.is_file() or not UPDATER.is_file():
        pytest.skip("build/win32 and the test tools are not built")
    settings = re.search(r"^TOVIRA_SETTINGS:FILEPATH=(.*)$", cache.read_text(), re.M).group(1)
    return Path(settings), read_settings(Path(settings))


def ship(*args, env=None):
    return subprocess.run([str(SHIP), *map(str, args)], capture_output=True, text=True, timeout=240,
                          env={**os.environ, "TOVIRA_JOBS": "2", **(env or {})})


def contents(folder):
    return {p.name: p.read_bytes() for p in sorted(folder.iterdir())}


def test_a_folder_of_the_builds_own_only_when_every_step_passed(tmp_path, built, certificates):
    settings, values = built
    out = tmp_path / "dist"
    signing = {"TOVIRA_SIGN_PASSWORD": certificates["password"]}
    done = ship("--sign", certificates["pfx"], "--updater", UPDATER, "--publish-url", PUBLISH_URL.rstrip("/"),
                "--out", out, settings, env=signing)
    assert done.returncode == 0, done.stdout + done.stderr
    [folder] = out.iterdir()
    assert folder.name.endswith(f"-{values['BuildStamp']}")
    stamp = values["BuildStamp"]
    assert set(contents(folder)) == {"ToviraB2b.exe", "ToviraB2b.exe.sha256", "ToviraB2bTm.exe",
                                     "ToviraB2bTm.exe.sha256", f"ToviraB2b-{stamp}.msi",
                                     f"ToviraB2b-{stamp}.msi.sha256", "ProductCode.txt",
                                     "guncelleme.txt", "surum.txt"}
    # The description names the signed packages as shipped, at the address
    # the folder is published under; the version text publishes it.
    lines = [line for line in (folder / "guncelleme.txt").read_text().splitlines() if not line.startswith("#")]
    described = dict(line.split("=", 1) for line in lines)
    assert described == {
        "Version": stamp,
        "ExeUrl": f"{PUBLISH_URL}{folder.name}/ToviraB2b.exe",
        "ExeSize": str((folder / "ToviraB2b.exe").stat().st_size),
        "ExeSha256": hashlib.sha256((folder / "ToviraB2b.exe").read_bytes()).hexdigest(),
        "MsiUrl": f"{PUBLISH_URL}{folder.name}/ToviraB2b-{stamp}.msi",
        "MsiSize": str((folder / f"ToviraB2b-{stamp}.msi").stat().st_size),
        "MsiSha256": hashlib.sha256((folder / f"ToviraB2b-{stamp}.msi").read_bytes()).hexdigest(),
    }
    assert (folder / "surum.txt").read_text().strip() == stamp
    assert f"copy {folder.name}/ whole to the place served at {PUBLISH_URL}" in done.stdout
    assert subprocess.run("sha256sum -c *.sha256", shell=True, cwd=folder, capture_output=True).returncode == 0
    for name in ("ToviraB2b.exe", "ToviraB2bTm.exe", f"ToviraB2b-{stamp}.msi"):
        assert verify(folder / name, certificates["root"]).returncode == 0, name
    product = {r["Property"]: r["Value"] for r in table(folder / f"ToviraB2b-{stamp}.msi", "Property")}["ProductCode"]
    assert (folder / "ProductCode.txt").read_text() == product + "\n"
    assert f"msiexec /x {product}" in done.stdout
    assert certificates["password"] not in done.stdout + done.stderr
    shipped = contents(folder)

    # A step that fails after the build (signing: the time-stamp server is
    # unreachable) names itself, and the folder stays as it was.
    failed = ship("--sign", certificates["pfx"], "--out", out, settings,
                  env={**signing, "TOVIRA_SIGN_TIMESTAMP": f"http://127.0.0.1:{free_port()}/"})
    assert failed.returncode != 0
    assert f'FAILED at the step "sign ToviraB2b.exe"; {folder} is left as it was' in failed.stderr
    assert contents(folder) == shipped and list(out.iterdir()) == [folder]

    # Shipped again, the same stamp replaces the folder whole: unsigned now,
    # with the tree's own updater when it builds one.
    again = ship("--out", out, settings)
    assert again.returncode == 0, again.stderr
    assert list(out.iterdir()) == [folder]
    assert ("ToviraB2bTm.exe" in contents(folder)) == (TREE / "ToviraB2bTm.exe").is_file()
    assert "NOTHING in it is signed" in again.stdout
    assert verify(folder / "ToviraB2b.exe", certificates["root"]).returncode != 0
    assert (folder / "ProductCode.txt").read_text() != product + "\n"


@pytest.mark.parametrize("case, step, words", [
    ("stamp", "settings", "BuildStamp 2024.3.1: the major number 2024 is above Windows Installer's limit of 255"),
    ("firm", "settings", "FirmCode 'Bayi/Merkez' cannot be a folder name"),
    ("no-key", "certificate", "nokey.pfx holds no private key, so it cannot sign"),
    ("password", "certificate", "the password does not open signer.pfx"),
    ("no-password", "certificate", "give the certificate's password in TOVIRA_SIGN_PASSWORD"),
])
def test_refused_before_anything_is_built(tmp_path, built, certificates, case, step, words):
    settings, values = built
    text = settings.read_bytes().decode("utf-8-sig")
    if case == "stamp":
        text = re.sub(r"(?m)^BuildStamp\s*=.*$", "BuildStamp = 2024.3.1", text)
    if case == "firm":
        text = re.sub(r"(?m)^FirmCode\s*=.*$", "FirmCode = Bayi/Merkez", text)
    changed = tmp_path / "firm.ini"
    changed.write_text(text, encoding="utf-8")
    pfx = certificates["nokey" if case == "no-key" else "pfx"]
    env = {} if case == "no-password" else {
        "TOVIRA_SIGN_PASSWORD": "Yanlis-Soz-99" if case == "password" else certificates["password"]}
    env_now = {k: v for k, v in os.environ.items() if not k.startswith("TOVIRA_SIGN_")}
    built_at = (TREE / "ToviraB2b.exe").stat().st_mtime_ns
    done = subprocess.run([str(SHIP), "--sign", str(pfx), "--out", str(tmp_path / "dist"), str(changed)],
                          capture_output=True, text=True, timeout=120, env={**env_now, **env})
    assert done.returncode != 0
    assert words in done.stderr and f'FAILED at the step "{step}"' in done.stderr
    assert "[configure]" not in done.stdout and (TREE / "ToviraB2b.exe").stat().st_mtime_ns == built_at
    assert not (tmp_path / "dist").exists() or not any((tmp_path / "dist").iterdir())
    assert "Yanlis-Soz-99" not in done.stdout + done.stderr


def test_build_sh_asks_the_ship_checks_before_it_builds(tmp_path, built):
    settings, _ = built
    changed = tmp_path / "firm.ini"
    changed.write_text(re.sub(r"(?m)^BuildStamp\s*=.*$", "BuildStamp = 2024.3.1",
                              settings.read_bytes().decode("utf-8-sig")), encoding="utf-8")
    done = subprocess.run([str(ROOT / "scripts/build.sh"), "--msi", str(changed)], capture_output=True, text=True,
                          timeout=120)
    assert done.returncode != 0 and 'FAILED at the step "settings"' in done.stderr
    assert "build.sh: build/native" not in done.stdout


@pytest.mark.parametrize("url, words", [
    ("http://config.firm.example/paket/", "must be https:// (plain http:// on the loopback only)"),
    ("ftp://config.firm.example/paket/", "must be https://"),
    ("https://config.firm.example/paket/?No=", "without ? or #"),
], ids=["plain-http-elsewhere", "not-http", "with-a-query"])
def test_a_publish_address_the_updater_would_refuse_is_refused_before_anything_is_built(tmp_path, built, url,
                                                                                      words):
    settings, _ = built
    built_at = (TREE / "ToviraB2b.exe").stat().st_mtime_ns
    done = ship("--publish-url", url, "--out", tmp_path / "dist", settings)
    assert done.returncode != 0
    assert words in done.stderr and 'FAILED at the step "settings"' in done.stderr
    assert "[configure]" not in done.stdout and (TREE / "ToviraB2b.exe").stat().st_mtime_ns == built_at
    assert not (tmp_path / "dist").exists() or not any((tmp_path / "dist").iterdir())


def describe(*args):
    return subprocess.run(["/usr/bin/python3", str(DESCRIBE), *map(str, args)], capture_output=True, text=True,
                          timeout=60)


def spoil_size(folder):
    text = (folder / "guncelleme.txt").read_text()
    (folder / "guncelleme.txt").write_text(re.sub(r"ExeSize=\d+", "ExeSize=1000", text))


def spoil_bytes(folder):
    data = bytearray((folder / "ToviraB2b.exe").read_bytes())
    data[100] ^= 1
    (folder / "ToviraB2b.exe").write_bytes(bytes(data))


@pytest.mark.parametrize("spoil, words", [
    (lambda f: (f / "ToviraB2b-20160401.msi").unlink(), "names ToviraB2b-20160401.msi, which is not beside"),
    (spoil_bytes, "ExeSha256 does not match ToviraB2b.exe"),
    (spoil_size, "ExeSize is 1000, but ToviraB2b.exe has 4096 bytes"),
    (lambda f: (f / "surum.txt").write_text("20160402"), "surum.txt is not the description's Version 20160401"),
    (lambda f: (f / "guncelleme.txt").write_text("Version=20160401\nExeUrl=http://paket.example/x.exe\n"),
     "ExeUrl is not an https:// address"),
], ids=["package-not-beside", "checksum", "size", "version-text", "plain-http-package"])
def test_a_description_that_does_not_match_its_packages_is_refused(tmp_path, spoil, words):
    folder = tmp_path / "Brevanis-20160401"
    folder.mkdir()
    (folder / "ToviraB2b.exe").write_bytes(bytes(range(256)) * 16)
    (folder / "ToviraB2b-20160401.msi").write_bytes(b"msi" * 1000)
    made = describe("--write", folder, "--url", PUBLISH_URL, "--stamp", "20160401", "--name", folder.name)
    assert made.returncode == 0, made.stderr
    assert describe("--check", folder).returncode == 0
    spoil(folder)
    checked = describe("--check", folder)
    assert checked.returncode == 2 and words in checked.stderr, checked.stderr
