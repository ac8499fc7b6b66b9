#!/usr/bin/python3
"""Builds the launcher's Windows Installer package from packaging/ToviraB2b.wxs
with Debian's msitools (wixl, msibuild, msiinfo).

Usage: make_msi.py --settings INI --exe ToviraB2b.exe --icon ToviraB2b.ico
                   --out DIR [--updater ToviraB2bTm.exe] [--per-machine]
       make_msi.py --settings INI --check [--per-machine]

Writes DIR/ToviraB2b-<BuildStamp>.msi (per machine: ...-permachine.msi) and
prints its path; what it made (its ProductCode too), and warnings, go to
standard error. --check only checks what the package takes from the settings
(the firm code, the stamp as a version) and prints the package's name, the
install folder's name and the stamp, a line each. wixl cannot write a character outside Latin-1 and ignores
the product's code page, so every text that may carry the firm's Turkish
letters goes through wixl as an ASCII token and is put into the tables
afterwards, with the tables' code page set to 1254. Whatever cannot be
packaged is refused with a message naming it, exit code 2.
"""
import argparse
import re
import shutil
import struct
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


# The letters of Windows-1254 that do not come apart into a plain letter and
# its marks.
PLAIN = str.maketrans({"ı": "i", "İ": "I", "ß": "ss", "æ": "ae", "Æ": "AE", "œ": "oe", "Œ": "OE",
                       "ø": "o", "Ø": "O", "Ð": "D", "ð": "d", "Þ": "Th", "þ": "th"})


def firm_folder(firm):
    """The install folder's name: the firm code in plain letters (Çağlar Yapı
    -> Caglar Yapi). Windows Installer writes a shortcut's target in the ANSI
    code page, which on a PC of another language turns a Turkish letter into
    another letter, and the shortcut then names no program."""
    if re.search(r'[<>:"/\\|?*\x00-\x1f]', firm) or firm.rstrip(". ") != firm or firm in (".", ".."):
        raise Refused(f"FirmCode {firm!r} cannot be a folder name on Windows (it is the install folder's "
                      "name, as it is the data folder's)")
    try:
        firm.encode("cp1254")
    except UnicodeEncodeError as e:
        raise Refused(f"FirmCode {firm!r}: {firm[e.start]!r} has no form in code page 1254") from None
    plain = "".join(c for c in unicodedata.normalize("NFKD", firm.translate(PLAIN))
                    if not unicodedata.combining(c))
    odd = [c for c in plain if not " " <= c <= "~"]
    if odd:
        raise Refused(f"FirmCode {firm!r}: {odd[0]!r} has no plain letter for the install folder's name")
    return plain


def file_version(path):
    """The file version of a Windows program's version resource
    (VS_FIXEDFILEINFO) as "a.b.c.d", or None when it has none."""
    data = Path(path).read_bytes()
    at = data.find("VS_VERSION_INFO".encode("utf-16-le"))
    if at < 0:
        return None
    at = data.find(b"\xbd\x04\xef\xfe", at, at + 64)
    if at < 0:
        return None
    ms, ls = struct.unpack_from("<II", data, at + 8)
    return f"{ms >> 16}.{ms & 0xFFFF}.{ls >> 16}.{ls & 0xFFFF}"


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


def fix_rows(table, text, fixups=FIXUPS):
    if table not in fixups:
        return text
    lines = text.split("\n")
    columns = lines[0].split("\t")
    done = set()
    for i, line in enumerate(lines[3:], start=3):
        fields = line.split("\t")
        for key_column, key, column, value in fixups[table]:
            if len(fields) == len(columns) and key in (None, fields[columns.index(key_column)]):
                fields[columns.index(column)] = value
                done.add(key)
        lines[i] = "\t".join(fields)
    missing = [f[1] for f in fixups[table] if f[1] not in done]
    if missing:
        raise Refused(f"the {table} table that wixl wrote lacks the rows {missing}")
    return "\n".join(lines)


def check(settings):
    """What the package takes from the settings, or Refused: (firm, stamp,
    version, install folder's name)."""
    values = read_settings(settings)
    for key in ("FirmCode", "BuildStamp"):
        if not values.get(key):
            raise Refused(f"{settings}: {key} is missing or empty")
    firm = unicodedata.normalize("NFC", values["FirmCode"])
    stamp = values["BuildStamp"]
    return firm, stamp, msi_version(stamp), firm_folder(firm)


def package_name(stamp, per_machine):
    return f"ToviraB2b-{stamp}{'-permachine' if per_machine else ''}.msi"


def build(settings, exe, icon, out, updater=None, per_machine=False, work=None):
    firm, stamp, version, folder = check(settings)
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
        "ScopeMessage": (
            f"Bu paket makine başına kurulur (ALLUSERS=1). Kullanıcı başına kurmak için "
            f"{package_name(stamp, False)} paketini kullanın." if per_machine else
            f"Bu paket kullanıcı başına kurulur; ALLUSERS ile kurulamaz. Makine başına kurmak için "
            f"{package_name(stamp, True)} paketini kullanın."),
        "SystemMessage": (
            "Bu paket kullanıcı başına kurulur ve SYSTEM hesabıyla (sistem bağlamında) kurulamaz: "
            f"kullanıcının kendi oturumunda kurun ya da {package_name(stamp, True)} paketini kullanın."),
    }
    # ASCII tokens that wixl passes through untouched; replaced in the tables.
    tokens = {name: f"ZZTOVIRA{i}ZZ" for i, name in enumerate(texts)}

    out = Path(out)
    out.mkdir(parents=True, exist_ok=True)
    name = package_name(stamp, per_machine)
    # The programs' versions, for Windows Installer's file-version rules at
    # repair (wixl leaves the column empty).
    versions = {"ToviraB2b.exe": file_version(exe)}
    if updater:
        versions["ToviraB2bTm.exe"] = file_version(updater)
    file_rows = [("File", f, "Version", v) for f, v in versions.items() if v]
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
        # in every build of one firm and never those of another. The
        # programs' components took their files as key paths in place of a
        # registry value: new components, so new names ("|file").
        for component, kind in (("Launcher", "|file"), ("Updater", "|file"), ("MenuShortcut", ""),
                                ("DesktopShortcut", "")):
            defines[f"Guid{component}"] = derived(f"{scope}|{component}{kind}")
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
            # An export of a table of streams (Icon) writes them to a folder of
            # its name in the current one: the stage, never the checkout.
            text = run(["msiinfo", "export", str(msi), table], cwd=stage)
            changed = text
            for key, token in tokens.items():
                changed = changed.replace(token, texts[key])
            changed = fix_rows(table, changed)
            if table == "File" and file_rows:
                changed = fix_rows(table, changed, {"File": file_rows})
            if changed != text:
                (idt / f"{table}.idt").write_bytes(changed.replace("\n", "\r\n").encode("utf-8"))
                run(["msibuild", str(msi), "-i", str(idt / f"{table}.idt")])
        # The summary's author is the publisher; wixl wrote the token there.
        summary = run(["msiinfo", "suminfo", str(msi)])
        package_code = re.search(r"Revision number \(UUID\): (\S+)", summary).group(1)
        run(["msibuild", str(msi), "-s", "Tovira B2b", firm, "Intel;1055", package_code])
        whole = run(["msiinfo", "suminfo", str(msi)]) + "".join(
            run(["msiinfo", "export", str(msi), t], cwd=stage) for t in run(["msiinfo", "tables", str(msi)]).split())
        leftover = [k for k, t in tokens.items() if t in whole]
        if leftover:
            raise Refused(f"a text was left unreplaced in the package: {leftover}")
        shutil.move(str(msi), out / name)
    return out / name, version, upgrade_code, product_code, [f for f, v in versions.items() if not v]


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    p.add_argument("--settings", required=True)
    p.add_argument("--check", action="store_true",
                   help="only check what the package takes from the settings; print the package's name")
    p.add_argument("--exe")
    p.add_argument("--icon")
    p.add_argument("--out")
    p.add_argument("--updater")
    p.add_argument("--per-machine", action="store_true")
    a = p.parse_args()
    if a.check:
        try:
            firm, stamp, version, folder = check(a.settings)
        except Refused as e:
            print(f"make_msi: {e}", file=sys.stderr)
            return 2
        print(f"make_msi: {firm}: version {version}, install folder {folder}", file=sys.stderr)
        print(f"{package_name(stamp, a.per_machine)}\n{folder}\n{stamp}")
        return 0
    if not (a.exe and a.icon and a.out):
        p.error("--exe, --icon and --out are needed to build a package")
    if a.updater and not Path(a.updater).is_file():
        print(f"make_msi: no updater file {a.updater}", file=sys.stderr)
        return 2
    if not shutil.which("wixl"):
        print("make_msi: wixl is not installed (Debian: wixl msitools; scripts/install-deps.sh)", file=sys.stderr)
        return 2
    try:
        msi, version, upgrade, product, unversioned = build(a.settings, a.exe, a.icon, a.out, a.updater,
                                                            a.per_machine)
    except Refused as e:
        print(f"make_msi: {e}", file=sys.stderr)
        return 2
    scope = "per machine (Program Files)" if a.per_machine else "per user (no administrator needed)"
    # What it made on standard error; its path alone on standard output.
    print(f"make_msi: {msi.name}: version {version}, {scope}, UpgradeCode {upgrade}", file=sys.stderr)
    print(f"make_msi: ProductCode {product} (uninstall: msiexec /x {product} /qn)", file=sys.stderr)
    for name in unversioned:
        print(f"make_msi: WARNING: {name} has no version resource: a repair or an upgrade of the same "
              "version compares it by its contents only", file=sys.stderr)
    if not a.updater:
        print("make_msi: WARNING: the package holds no ToviraB2bTm.exe (give --updater PATH): when the "
              "published version differs from this build's stamp, every start of the launcher hands over "
              "to the missing updater and ends at once without a word", file=sys.stderr)
    print(msi)
    return 0


if __name__ == "__main__":
    sys.exit(main())
