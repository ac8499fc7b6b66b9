"""Helpers of the package tests: building a package with packaging/make_msi.py,
running Wine's msiexec, and reading what Windows Installer registered."""
import re
import shutil
import subprocess
import tempfile
import time
from pathlib import Path

from wine_session import ROOT

MAKE_MSI = ROOT / "packaging/make_msi.py"
ICON = ROOT / "ui/pictures/ToviraB2b.ico"
UNINSTALL_KEYS = (r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall",
                  r"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall")


def settings_with(source, folder, **changes):
    """A copy of a settings file with some values changed (UTF-8)."""
    text = Path(source).read_bytes().decode("utf-8-sig")
    for key, value in changes.items():
        text, n = re.subn(rf"(?m)^{key}\s*=.*$", f"{key} = {value}", text)
        assert n == 1, key
    target = Path(folder) / f"settings-{len(list(Path(folder).glob('settings-*')))}.ini"
    target.write_text(text, encoding="utf-8")
    return target


def make_msi(settings, exe, out, *extra):
    """Runs make_msi.py; returns (completed process, the package's path or None)."""
    done = subprocess.run(["/usr/bin/python3", str(MAKE_MSI), "--settings", str(settings), "--exe", str(exe),
                           "--icon", str(ICON), "--out", str(out), *extra],
                          capture_output=True, text=True, timeout=120)
    lines = done.stdout.strip().splitlines()
    return done, (Path(lines[-1]) if done.returncode == 0 and lines else None)


def table(msi, name):
    """The rows of one table of a package, as dicts (msiinfo export, in a
    scratch folder: a table of streams is written to a folder of its name)."""
    with tempfile.TemporaryDirectory() as scratch:
        text = subprocess.run(["msiinfo", "export", str(Path(msi).resolve()), name], capture_output=True,
                              text=True, check=True, timeout=60, cwd=scratch).stdout
    lines = text.split("\n")
    columns = lines[0].rstrip("\r").split("\t")
    return [dict(zip(columns, line.rstrip("\r").split("\t"))) for line in lines[3:] if line.strip()]


def windows_path(host_path):
    return "Z:" + str(host_path).replace("/", "\\")


class Msiexec:
    """Wine's msiexec in a session's prefix; each run's log and time kept."""

    def __init__(self, session):
        self.session = session
        self.times = {}
        # No menu entries or icons on this machine's own desktop.
        session.env["WINEDLLOVERRIDES"] = session.env["WINEDLLOVERRIDES"] + ";winemenubuilder.exe=d"

    def run(self, what, *args, timeout=180):
        """msiexec <args> /qn with a verbose log; returns (exit code cut to a byte, log text)."""
        log = self.session.logs / f"msiexec-{what}.log"
        started = time.monotonic()
        done = subprocess.run(["wine", "msiexec", *args, "/qn", "/l*v", windows_path(log)], env=self.session.env,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=timeout)
        self.times[what] = time.monotonic() - started
        return done.returncode, log.read_bytes().decode("cp1252", "replace") if log.exists() else ""

    def products(self):
        """The uninstall entries named "Tovira B2b", in both hives and the 32-bit view:
        {product code: {value name: value}}."""
        found = {}
        for key in UNINSTALL_KEYS:
            export = self.session.logs / "uninstall-export.reg"
            export.unlink(missing_ok=True)
            subprocess.run(["wine", "reg", "export", key, windows_path(export), "/reg:32", "/y"],
                           env=self.session.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60)
            if not export.exists():
                continue
            for code, values in parse_reg(export.read_bytes().decode("utf-16")).items():
                if values.get("DisplayName") == "Tovira B2b":
                    found[code.rsplit("\\", 1)[-1]] = values
        return found


def parse_reg(text):
    """A .reg export's keys and their string and dword values."""
    keys, current = {}, None
    for line in text.replace("\\\r\n  ", "").splitlines():
        if line.startswith("["):
            current = keys.setdefault(line.strip("[]"), {})
        elif current is not None and line.startswith('"'):
            m = re.match(r'"((?:[^"\\]|\\.)*)"=(.*)$', line)
            if not m:
                continue
            name, value = m.group(1), m.group(2)
            if value.startswith('"'):
                value = value[1:-1].replace('\\\\', '\\').replace('\\"', '"')
            elif value.startswith("dword:"):
                value = int(value[6:], 16)
            current[name] = value
    return keys


def overlay_copy(exe, target, tag):
    """A copy of the exe that differs in bytes after its image (an overlay):
    the same program, a file that tells which package brought it."""
    shutil.copy(exe, target)
    with open(target, "ab") as f:
        f.write(tag)
    return target
