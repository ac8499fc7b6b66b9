#!/usr/bin/python3
"""Builds the launcher's Windows Installer package from packaging/ToviraB2b.wxs
with Debian's msitools (wixl, msibuild, msiinfo).

Usage: make_msi.py --settings INI --exe ToviraB2b.exe --icon ToviraB2b.ico
                   --out DIR [--updater ToviraB2bTm.exe] [--per-machine]

Writes DIR/ToviraB2b-<BuildStamp>.msi (per machine: ...-permachine.msi) and
prints its path; what it made, and warnings, go to standard error. wixl cannot write a character outside Latin-1 and ignores
the product's code page, so every text that may carry the firm's Turkish
letters goes through wixl as an ASCII token and is put into the tables
afterwards, with the tables' code page set to 1254. Whatever cannot be
packaged is refused with a message naming it, exit code 2.
"""
import argparse
import re
import shutil
import subprocess
import sys
import tempfile
import unicodedata
import uuid
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "tools"))
from tovira_settings import read_settings  # noqa: E402

WXS = Path(__file__).resolve().parent / "ToviraB2b.wxs"
# Fixed for ever: every UpgradeCode and component GUID is derived from it
# and the firm code, so that one firm's builds upgrade one another and two
# firms' packages never touch each other.
NAMESPACE = uuid.UUID("6f1c9a52-3d7e-4b8a-9e21-54b0c7d3a1f4")


class Refused(Exception):
    pass


def msi_version(stamp):
    """The package's version from the build stamp, within Windows Installer's
    limits (major and minor at most 255, build at most 65535; a fourth field
    is not compared, so it must not be the one that tells builds apart)."""
    m = re.fullmatch(r"(\d{4})(\d{2})(\d{2})", stamp)
    if m:
        year, month, day = (int(g) for g in m.groups())
        if not 2000 <= year <= 2255 or not 1 <= month <= 12 or not 1 <= day <= 31:
            raise Refused(f"BuildStamp {stamp}: a date stamp YYYYMMDD becomes the version YY.M.D "
                          "(the year less 2000, at most 255): the year must be 2000 to 2255, "
                          "the month 01-12 and the day 01-31")
        return f"{year - 2000}.{month}.{day}"
    if re.fullmatch(r"\d{1,5}(\.\d{1,5}){0,3}", stamp):
        numbers = [int(p) for p in stamp.split(".")]
        limits = (255, 255, 65535)
        for n, limit, name in zip(numbers, limits, ("major", "minor", "build")):
            if n > limit:
                raise Refused(f"BuildStamp {stamp}: the {name} number {n} is above Windows Installer's "
                              f"limit of {limit}")
        if len(numbers) == 4 and numbers[3] != 0:
            raise Refused(f"BuildStamp {stamp}: Windows Installer does not compare a fourth number, so "
                          "this build could not replace one that differs only there; use three numbers")
        while len(numbers) < 3:
            numbers.append(0)
        return ".".join(str(n) for n in numbers[:3])
    raise Refused(f"BuildStamp {stamp!r} cannot be a Windows Installer version: give a date YYYYMMDD "
                  "(2000 to 2255) or up to three dotted numbers (at most 255.255.65535)")


def firm_folder(firm):
    """The firm code as the name of the install folder."""
    if re.search(r'[<>:"/\\|?*\x00-\x1f]', firm) or firm.rstrip(". ") != firm or firm in (".", ".."):
        raise Refused(f"FirmCode {firm!r} cannot be a folder name on Windows (it is the install folder's "
                      "name, as it is the data folder's)")
    try:
        firm.encode("cp1254")
    except UnicodeEncodeError as e:
        raise Refused(f"FirmCode {firm!r}: {firm[e.start]!r} has no form in code page 1254") from None
    return firm


def run(args, **kw):
    result = subprocess.run(args, capture_output=True, text=True, **kw)
    if result.returncode != 0:
        # wixl and msibuild end by a signal on input they cannot take.
        raise Refused(f"{Path(args[0]).name} failed (exit {result.returncode}): "
                      f"{(result.stderr or result.stdout).strip()[-2000:]}")
    return result.stdout


# What wixl drops or cannot say, set in the exported rows: table -> (column
# that names the row, its value, column to set, value).
FIXUPS = {
    # The older (and the same) version is found to be replaced:
    # IncludeMinimum | IncludeMaximum (wixl drops IncludeMaximum).
    "Upgrade": [("ActionProperty", "OLDERFOUND", "Attributes", "768")],
    # wixl takes no Condition under Component: DESKTOPSHORTCUT=0 leaves
    # the desktop shortcut out.
    "Component": [("Component", "DesktopShortcut", "Condition", 'DESKTOPSHORTCUT<>"0"')],
    # A plain property setter, run where it stands (wixl marks it 2099).
    "CustomAction": [("Action", "SetInstallLocation", "Type", "51")],
    # The product's folder above the firm's goes too (wixl drops Directory=).
    "RemoveFile": [("FileKey", "RemoveProductDir", "DirProperty", "ProductDir")],
    # HKMU, the user's hive per user and the machine's per machine (wixl writes 4).
    "Registry": [("Registry", None, "Root", "-1")],
}


def fix_rows(table, text):
    if table not in FIXUPS:
        return text
    lines = text.split("\n")
    columns = lines[0].split("\t")
    done = set()
    for i, line in enumerate(lines[3:], start=3):
        fields = line.split("\t")
        for key_column, key, column, value in FIXUPS[table]:
            if len(fields) == len(columns) and key in (None, fields[columns.index(key_column)]):
                fields[columns.index(column)] = value
                done.add(key)
        lines[i] = "\t".join(fields)
    missing = [f[1] for f in FIXUPS[table] if f[1] not in done]
    if missing:
        raise Refused(f"the {table} table that wixl wrote lacks the rows {missing}")
    return "\n".join(lines)


def build(settings, exe, icon, out, updater=None, per_machine=False, work=None):
    values = read_settings(settings)
    for key in ("FirmCode", "BuildStamp"):
        if not values.get(key):
            raise Refused(f"{settings}: {key} is missing or empty")
    firm = unicodedata.normalize("NFC", values["FirmCode"])
    stamp = values["BuildStamp"]
    version = msi_version(stamp)
    folder = firm_folder(firm)
    scope = "machine" if per_machine else "user"

    def derived(what):
        return "{" + str(uuid.uuid5(NAMESPACE, f"{what}|{firm}")).upper() + "}"

    upgrade_code = derived("UpgradeCode")  # one per firm, whichever the scope
    product_code = "{" + str(uuid.uuid4()).upper() + "}"  # a new product each build

    if updater:
        comments = (f"{firm} için Tovira B2b {stamp}; güncelleyici ToviraB2bTm.exe dahil.")
    else:
        comments = (f"{firm} için Tovira B2b {stamp}. Güncelleyici ToviraB2bTm.exe bu pakette YOK: "
                    "yayımlanan sürüm bu yapınınkinden farklı olursa program her açılışta hemen kapanır.")
    texts = {
        "Publisher": firm,
        "Comments": comments,
        "NewerMessage": "Tovira B2b'nin daha yeni bir sürümü zaten kurulu; bu eski sürüm kurulmadı. "
                        "Eski sürüme dönmek için önce kurulu olanı kaldırın.",
        "FirmFolder": folder,
        "RegistryKey": f"Software\\Tovira B2b\\{firm}",
    }
    # ASCII tokens that wixl passes through untouched; replaced in the tables.
    tokens = {name: f"ZZTOVIRA{i}ZZ" for i, name in enumerate(texts)}

    out = Path(out)
    out.mkdir(parents=True, exist_ok=True)
    name = f"ToviraB2b-{stamp}{'-permachine' if per_machine else ''}.msi"
    with tempfile.TemporaryDirectory(dir=work) as tmp:
        stage = Path(tmp)
        # wixl finds its sources by relative names only.
        shutil.copy(exe, stage / "ToviraB2b.exe")
        shutil.copy(icon, stage / "ToviraB2b.ico")
        if updater:
            shutil.copy(updater, stage / "ToviraB2bTm.exe")
        msi = stage / name
        defines = {"ProductCode": product_code, "UpgradeCode": upgrade_code, "Version": version,
                   "Summary": f"Tovira B2b {stamp}", "Scope": scope, "WithUpdater": "yes" if updater else "no", **tokens}
        # Stable per firm and scope, so that a component means the same files
        # in every build of one firm and never those of another.
        for component in ("Launcher", "Updater", "MenuShortcut", "DesktopShortcut"):
            defines[f"Guid{component}"] = derived(f"{scope}|{component}")
        args = ["wixl", "-a", "x86", "-o", str(msi)]
        for k, v in defines.items():
            args += ["-D", f"{k}={v}"]
        run(args + [str(WXS)], cwd=stage)

        # The tables' code page first: msibuild takes the texts below as
        # UTF-8 and stores them in it.
        (stage / "_ForceCodepage.idt").write_bytes(b"\r\n\r\n1254\t_ForceCodepage\r\n")
        run(["msibuild", str(msi), "-i", str(stage / "_ForceCodepage.idt")])
        idt = stage / "idt"
        idt.mkdir()
        for table in run(["msiinfo", "tables", str(msi)]).split():
            if table.startswith("_"):
                continue
            text = run(["msiinfo", "export", str(msi), table])
            changed = text
            for key, token in tokens.items():
                changed = changed.replace(token, texts[key])
            changed = fix_rows(table, changed)
            if changed != text:
                (idt / f"{table}.idt").write_bytes(changed.replace("\n", "\r\n").encode("utf-8"))
                run(["msibuild", str(msi), "-i", str(idt / f"{table}.idt")])
        # The summary's author is the publisher; wixl wrote the token there.
        summary = run(["msiinfo", "suminfo", str(msi)])
        package_code = re.search(r"Revision number \(UUID\): (\S+)", summary).group(1)
        run(["msibuild", str(msi), "-s", "Tovira B2b", firm, "Intel;1055", package_code])
        whole = run(["msiinfo", "suminfo", str(msi)]) + "".join(
            run(["msiinfo", "export", str(msi), t]) for t in run(["msiinfo", "tables", str(msi)]).split())
        leftover = [k for k, t in tokens.items() if t in whole]
        if leftover:
            raise Refused(f"a text was left unreplaced in the package: {leftover}")
        shutil.move(str(msi), out / name)
    return out / name, version, upgrade_code


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    p.add_argument("--settings", required=True)
    p.add_argument("--exe", required=True)
    p.add_argument("--icon", required=True)
    p.add_argument("--out", required=True)
    p.add_argument("--updater")
    p.add_argument("--per-machine", action="store_true")
    a = p.parse_args()
    if a.updater and not Path(a.updater).is_file():
        print(f"make_msi: no updater file {a.updater}", file=sys.stderr)
        return 2
    if not shutil.which("wixl"):
        print("make_msi: wixl is not installed (Debian: wixl msitools; scripts/install-deps.sh)", file=sys.stderr)
        return 2
    try:
        msi, version, upgrade = build(a.settings, a.exe, a.icon, a.out, a.updater, a.per_machine)
    except Refused as e:
        print(f"make_msi: {e}", file=sys.stderr)
        return 2
    scope = "per machine (Program Files)" if a.per_machine else "per user (no administrator needed)"
    # What it made on standard error; its path alone on standard output.
    print(f"make_msi: {msi.name}: version {version}, {scope}, UpgradeCode {upgrade}", file=sys.stderr)
    if not a.updater:
        print("make_msi: WARNING: the package holds no ToviraB2bTm.exe (give --updater PATH): when the "
              "published version differs from this build's stamp, every start of the launcher hands over "
              "to the missing updater and ends at once without a word", file=sys.stderr)
    print(msi)
    return 0


if __name__ == "__main__":
    sys.exit(main())
