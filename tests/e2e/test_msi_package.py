"""The Windows Installer package (packaging/make_msi.py): its tables as built,
what it refuses, its signature, and the whole road under Wine's msiexec:
install, start from the shortcut, upgrade, downgrade refused, uninstall."""
import json
import os
import re
import shutil
import subprocess

import pytest

from config_service import SETTINGS as SETTINGS_FILE
from config_service import read_settings
from launcher import CAPTION, Launcher
from wine_session import ROOT, output_dir, wait_until, WineSession
from msi_support import Msiexec, make_msi, overlay_copy, settings_with, table, windows_path
from signing_support import make_certificates, verify

pytestmark = pytest.mark.skipif(not shutil.which("wixl"), reason="wixl (msitools) is not installed")

SETTINGS = read_settings()
EXE = ROOT / "build/win32-test/ToviraB2b.exe"
TURKISH_FIRM = "Gülşen İnşaat"
TURKISH_FOLDER = "Gulsen Insaat"  # the install folder's plain letters
SHIP = ROOT / "scripts/ship-exe.sh"


@pytest.fixture
def exe():
    if not EXE.is_file():
        pytest.skip(f"{EXE} is not built")
    return EXE


def properties(msi):
    return {r["Property"]: r["Value"] for r in table(msi, "Property")}


@pytest.mark.parametrize("stamp, version", [
    ("20160331", "16.3.31"),      # a date: the year less 2000, since a major may not pass 255
    ("20991231", "99.12.31"),
    ("5.2", "5.2.0"),
    ("255.255.65535", "255.255.65535"),
    ("7.1.4.0", "7.1.4"),
])
def test_version_of_the_package_from_the_build_stamp(tmp_path, exe, stamp, version):
    done, msi = make_msi(settings_with(SETTINGS_FILE, tmp_path, BuildStamp=stamp), exe, tmp_path)
    assert done.returncode == 0, done.stderr
    assert msi.name == f"ToviraB2b-{stamp}.msi"
    assert properties(msi)["ProductVersion"] == version


@pytest.mark.parametrize("changes, words", [
    ({"BuildStamp": "2016.3.31"}, "BuildStamp 2016.3.31: the major number 2016 is above Windows Installer's limit of 255"),
    ({"BuildStamp": "19991231"}, "BuildStamp 19991231: a date stamp"),
    ({"BuildStamp": "20161331"}, "the month 01-12"),
    ({"BuildStamp": "1.2.3.4"}, "does not compare a fourth number"),
    ({"BuildStamp": "5.2-beta"}, "BuildStamp '5.2-beta' cannot be a Windows Installer version"),
    ({"FirmCode": "Bayi/Merkez"}, "FirmCode 'Bayi/Merkez' cannot be a folder name"),
    ({"FirmCode": "Bayi €"}, "FirmCode 'Bayi €': '€' has no plain letter for the install folder's name"),
])
def test_what_cannot_be_packaged_is_refused_naming_it(tmp_path, exe, changes, words):
    done, msi = make_msi(settings_with(SETTINGS_FILE, tmp_path, **changes), exe, tmp_path)
    assert done.returncode == 2 and msi is None
    assert words in done.stderr and "Traceback" not in done.stderr
    assert not list(tmp_path.glob("*.msi"))


def test_tables_carry_turkish_names_the_firms_codes_and_the_fixups(tmp_path, exe):
    turkish = settings_with(SETTINGS_FILE, tmp_path, FirmCode=TURKISH_FIRM)
    done, first = make_msi(turkish, exe, tmp_path / "1")
    assert done.returncode == 0, done.stderr
    assert "WARNING: the package holds no ToviraB2bTm.exe" in done.stderr
    props = properties(first)
    assert props["Manufacturer"] == TURKISH_FIRM and props["ProductName"] == "Tovira B2b"
    assert props["ARPNOMODIFY"] == "1" and props["ARPPRODUCTICON"] == "ToviraB2b.ico"
    assert "ToviraB2bTm.exe bu pakette YOK" in props["ARPCOMMENTS"] and TURKISH_FIRM in props["ARPCOMMENTS"]
    # The folder in plain letters (a shortcut's target keeps only the ANSI
    # code page's); the registry key, like the texts, in Turkish letters.
    assert {r["Directory"]: r["DefaultDir"] for r in table(first, "Directory")}["INSTALLDIR"] == TURKISH_FOLDER
    assert {r["Key"] for r in table(first, "Registry")} == {f"Software\\Tovira B2b\\{TURKISH_FIRM}"}
    assert {r["Root"] for r in table(first, "Registry")} == {"-1"}  # HKMU
    # The folder is remembered and read back (per user from the user's hive).
    assert {r["Name"]: r["Value"] for r in table(first, "Registry")}["InstallDir"] == "[INSTALLDIR]"
    [search] = table(first, "RegLocator")
    assert (search["Root"], search["Key"], search["Name"]) == ("1", f"Software\\Tovira B2b\\{TURKISH_FIRM}", "InstallDir")
    assert {r["Property"] for r in table(first, "AppSearch")} == {"INSTALLDIR"}
    conditions = {r["Condition"]: r["Description"] for r in table(first, "LaunchCondition")}
    assert "daha yeni bir sürümü" in conditions["NOT NEWERFOUND"]
    assert "ALLUSERS ile kurulamaz" in conditions["NOT ALLUSERS"]
    assert "ToviraB2b-20160331-permachine.msi" in conditions["NOT ALLUSERS"]
    assert "SYSTEM hesabıyla" in conditions['UserSID <> "S-1-5-18"']
    # The program is its component's key path, with its version in the File table.
    assert {r["Component"]: r["KeyPath"] for r in table(first, "Component")}["Launcher"] == "ToviraB2b.exe"
    assert {r["File"]: r["Version"] for r in table(first, "File")}["ToviraB2b.exe"] == "2016.3.31.0"
    assert "ProductCode {" in done.stderr and properties(first)["ProductCode"] in done.stderr
    # Stored in code page 1254, as the tables say.
    assert TURKISH_FIRM.encode("cp1254") in first.read_bytes()
    summary = subprocess.run(["msiinfo", "suminfo", str(first)], capture_output=True, text=True).stdout
    assert f"Author: {TURKISH_FIRM}" in summary and "Template: Intel;1055" in summary
    assert "Source: 10" in summary  # compressed, no elevation needed: a per-user package

    upgrade = {r["ActionProperty"]: r for r in table(first, "Upgrade")}
    assert upgrade["OLDERFOUND"]["VersionMax"] == "16.3.31" and upgrade["OLDERFOUND"]["Attributes"] == "768"
    assert upgrade["NEWERFOUND"]["VersionMin"] == "16.3.31" and upgrade["NEWERFOUND"]["Attributes"] == "2"
    components = {r["Component"]: r for r in table(first, "Component")}
    assert components["DesktopShortcut"]["Condition"] == 'DESKTOPSHORTCUT<>"0"'
    assert {r["Action"]: r["Type"] for r in table(first, "CustomAction")}["SetInstallLocation"] == "51"

    # Another build of the same firm: a new product of the same upgrade line,
    # its parts the same; another firm: another line and other parts.
    _, again = make_msi(turkish, exe, tmp_path / "2", "--updater", str(exe))
    _, other = make_msi(SETTINGS_FILE, exe, tmp_path / "3")
    again_props, other_props = properties(again), properties(other)
    assert again_props["UpgradeCode"] == props["UpgradeCode"] != other_props["UpgradeCode"]
    assert len({props["ProductCode"], again_props["ProductCode"], other_props["ProductCode"]}) == 3
    again_components = {r["Component"]: r["ComponentId"] for r in table(again, "Component")}
    other_components = {r["Component"]: r["ComponentId"] for r in table(other, "Component")}
    assert again_components["Launcher"] == components["Launcher"]["ComponentId"] != other_components["Launcher"]
    assert {r["FileName"] for r in table(again, "File")} == {"ToviraB2b.exe", "ToviraB2bTm.exe"}
    assert "YOK" not in again_props["ARPCOMMENTS"]

    _, machine = make_msi(turkish, exe, tmp_path / "4", "--per-machine")
    assert machine.name == "ToviraB2b-20160331-permachine.msi"
    machine_dirs = {r["Directory"]: r["Directory_Parent"] for r in table(machine, "Directory")}
    assert machine_dirs["ProductDir"] == "ProgramFilesFolder"
    assert properties(machine)["UpgradeCode"] == props["UpgradeCode"]
    assert properties(machine)["ALLUSERS"] == "1"
    assert table(machine, "RegLocator")[0]["Root"] == "2"  # the machine's hive
    machine_conditions = {r["Condition"]: r["Description"] for r in table(machine, "LaunchCondition")}
    assert "ToviraB2b-20160331.msi" in machine_conditions["ALLUSERS = 1"]
    assert 'UserSID <> "S-1-5-18"' not in machine_conditions


def test_package_signed_after_the_exe_and_verified(tmp_path, exe):
    certificates = make_certificates(tmp_path / "certs")
    env = {**os.environ, "TOVIRA_SIGN_PASSWORD": certificates["password"]}
    signed_exe = tmp_path / "exe" / "ToviraB2b.exe"
    signed_exe.parent.mkdir()
    shutil.copy(exe, signed_exe)
    assert subprocess.run([str(SHIP), str(signed_exe), str(certificates["pfx"])], env=env,
                          capture_output=True, timeout=120).returncode == 0
    done, msi = make_msi(SETTINGS_FILE, signed_exe, tmp_path)
    assert done.returncode == 0, done.stderr
    shipped = subprocess.run([str(SHIP), str(msi), str(certificates["pfx"])], env=env,
                             capture_output=True, text=True, timeout=120)
    assert shipped.returncode == 0, shipped.stderr
    assert f"{msi.name} signed with signer.pfx" in shipped.stdout
    assert verify(msi, certificates["root"]).returncode == 0
    assert verify(msi, certificates["other"]).returncode != 0
    assert subprocess.run(["sha256sum", "-c", f"{msi.name}.sha256"], cwd=msi.parent,
                          capture_output=True).returncode == 0


# ---- The whole road under Wine ----------------------------------------

def host_of(session, path):
    """The host path of a C:\\ path that Windows Installer wrote."""
    return session.host_path(path)


def start_menu(session):
    return next((session.prefix / "drive_c/users").glob("*/AppData/Roaming/Microsoft/Windows/Start Menu/Programs"))


def desktop(session):
    return next((session.prefix / "drive_c/users").glob("*/Desktop"))


def start_from_the_menu(session):
    """Starts the Start-menu shortcut; returns once the launcher's window is ready
    and it was closed again."""
    link = "C:\\" + str((start_menu(session) / "Tovira B2b.lnk").relative_to(session.prefix / "drive_c"))
    subprocess.Popen(["wine", "start", link.replace("/", "\\")], env=session.env,
                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    run = Launcher(session)
    run.wait_for_window(CAPTION, timeout=60)
    wait_until(lambda: run.main_window() and not run.boxes(), 30, what="the window to be ready")
    run.key("Escape")
    wait_until(lambda: session.run_tool("readback.exe", "--pid-of", "ToviraB2b.exe").strip() in (b"[]", b""),
               30, what="the launcher to end")


def test_install_start_upgrade_downgrade_and_uninstall_under_wine(tmp_path, service):
    session = WineSession().start()
    try:
        msiexec = Msiexec(session)
        older = overlay_copy(session.exe, tmp_path / "ToviraB2b-older.exe", b"older build")
        newer = overlay_copy(session.exe, tmp_path / "ToviraB2b-newer.exe", b"newer build")
        done, first = make_msi(SETTINGS_FILE, older, tmp_path / "first")
        assert done.returncode == 0, done.stderr
        newer_settings = settings_with(SETTINGS_FILE, tmp_path, BuildStamp="20160401")
        done, second = make_msi(newer_settings, newer, tmp_path / "second",
                                "--updater", str(session.tools / "recorder.exe"))
        assert done.returncode == 0, done.stderr

        # A silent per-user install without the desktop shortcut.
        code, log = msiexec.run("install", "/i", windows_path(first), "DESKTOPSHORTCUT=0")
        assert code == 0, log[-3000:]
        products = msiexec.products()
        assert len(products) == 1, products
        [(product, entry)] = products.items()
        assert entry["DisplayVersion"] == "16.3.31" and entry["Publisher"] == SETTINGS["FirmCode"]
        assert entry["NoModify"] == 1
        location = entry["InstallLocation"]
        assert location.endswith(f"\\AppData\\Local\\Programs\\Tovira B2b\\{SETTINGS['FirmCode']}\\"), location
        folder = host_of(session, location)
        assert (folder / "ToviraB2b.exe").read_bytes() == older.read_bytes()
        assert not (folder / "ToviraB2bTm.exe").exists()
        assert (start_menu(session) / "Tovira B2b.lnk").is_file()
        assert not (desktop(session) / "Tovira B2b.lnk").exists()
        # The Add/Remove icon: registered with the product and put in place.
        icon = subprocess.run(["wine", "reg", "query", r"HKCU\Software\Microsoft\Installer\Products", "/s"],
                              env=session.env, capture_output=True, timeout=60).stdout.decode("cp1252", "replace")
        assert "ProductIcon" in icon and "ToviraB2b.ico" in icon

        # Started from its Start-menu shortcut, the installed launcher reaches its login window.
        start_from_the_menu(session)
        data = session.host_path(f"C:\\ToviraB2B\\{SETTINGS['FirmCode']}")
        assert data.is_dir()
        (data / "kept.txt").write_text("the user's own")

        # A newer build replaces it in place: one product, the new files.
        code, log = msiexec.run("upgrade", "/i", windows_path(second))
        assert code == 0, log[-3000:]
        products = msiexec.products()
        assert list(products) != [product] and len(products) == 1, products
        [(product, entry)] = products.items()
        assert entry["DisplayVersion"] == "16.4.1"
        assert (folder / "ToviraB2b.exe").read_bytes() == newer.read_bytes()
        assert (folder / "ToviraB2bTm.exe").read_bytes() == (session.tools / "recorder.exe").read_bytes()
        assert (desktop(session) / "Tovira B2b.lnk").is_file()

        # The older one is refused by its launch condition (whose words the
        # tables test reads: Wine's quiet mode logs no message); nothing changes.
        code, log = msiexec.run("downgrade", "/i", windows_path(first))
        assert code == 1603 & 0xFF, code  # fatal error; Wine cuts the exit code to a byte
        assert f"NEWERFOUND = {product}" in log
        assert re.search(r"LaunchConditions\. Return value [^1]", log)
        assert list(msiexec.products()) == [product]
        assert (folder / "ToviraB2b.exe").read_bytes() == newer.read_bytes()

        # A silent uninstall leaves only the user's data folder.
        code, log = msiexec.run("uninstall", "/x", product)
        assert code == 0, log[-3000:]
        assert msiexec.products() == {}
        # Wine removes the folders named for removal before the files, so the
        # emptied ...\Tovira B2b above the firm's folder stays here.
        assert not folder.exists() and not (folder.parent.exists() and any(folder.parent.iterdir()))
        assert not (start_menu(session) / "Tovira B2b.lnk").exists()
        assert not (desktop(session) / "Tovira B2b.lnk").exists()
        left = subprocess.run(["wine", "reg", "query", r"HKCU\Software\Tovira B2b"], env=session.env,
                              capture_output=True, timeout=60)
        assert left.returncode != 0
        assert (data / "kept.txt").read_text() == "the user's own"

        # A firm with Turkish letters in its code: the entry keeps them, the
        # folder has the plain letters, and the shortcut starts the launcher.
        turkish = settings_with(SETTINGS_FILE, tmp_path, FirmCode=TURKISH_FIRM)
        done, third = make_msi(turkish, older, tmp_path / "third")
        code, log = msiexec.run("install-turkish", "/i", windows_path(third))
        assert code == 0, log[-3000:]
        [(product, entry)] = msiexec.products().items()
        assert entry["Publisher"] == TURKISH_FIRM
        assert (host_of(session, entry["InstallLocation"]) / "ToviraB2b.exe").is_file()
        assert entry["InstallLocation"].endswith(f"\\Tovira B2b\\{TURKISH_FOLDER}\\")
        start_from_the_menu(session)
        code, log = msiexec.run("uninstall-turkish", "/x", product)
        assert code == 0 and msiexec.products() == {}

        # Per machine: into Program Files, its registry key in the machine's hive.
        done, machine = make_msi(SETTINGS_FILE, older, tmp_path / "machine", "--per-machine")
        code, log = msiexec.run("install-per-machine", "/i", windows_path(machine))
        assert code == 0, log[-3000:]
        [(product, entry)] = msiexec.products().items()
        assert entry["InstallLocation"] == f"C:\\Program Files (x86)\\Tovira B2b\\{SETTINGS['FirmCode']}\\"
        assert (host_of(session, entry["InstallLocation"]) / "ToviraB2b.exe").read_bytes() == older.read_bytes()
        key = subprocess.run(["wine", "reg", "query", f"HKLM\\Software\\Tovira B2b\\{SETTINGS['FirmCode']}"],
                             env=session.env, capture_output=True, timeout=60)
        assert key.returncode == 0 and b"InstallDir" in key.stdout
        code, log = msiexec.run("uninstall-per-machine", "/x", product)
        assert code == 0 and msiexec.products() == {}
        assert not host_of(session, entry["InstallLocation"]).exists()
    finally:
        times = getattr(locals().get("msiexec"), "times", {})
        output_dir().mkdir(parents=True, exist_ok=True)
        (output_dir() / "msi-times.json").write_text(json.dumps(
            {k: round(v, 2) for k, v in times.items()}
            | {"package_bytes": first.stat().st_size if "first" in locals() and first else None}))
        session.stop()


def test_a_chosen_folder_is_repaired_upgraded_and_emptied_and_the_wrong_scope_refused(tmp_path):
    session = WineSession().start()
    try:
        msiexec = Msiexec(session)
        older = overlay_copy(session.exe, tmp_path / "ToviraB2b-older.exe", b"older build")
        newer = overlay_copy(session.exe, tmp_path / "ToviraB2b-newer.exe", b"newer build")
        done, first = make_msi(SETTINGS_FILE, older, tmp_path / "first", "--updater", str(session.tools / "recorder.exe"))
        assert done.returncode == 0, done.stderr
        done, second = make_msi(settings_with(SETTINGS_FILE, tmp_path, BuildStamp="20160401"), newer,
                                tmp_path / "second")
        assert done.returncode == 0, done.stderr
        chosen = session.host_path(r"C:\Kurumsal\Tovira")

        def installed_anywhere():
            return [p for where in (r"C:\users", r"C:\Kurumsal", r"C:\Program Files (x86)")
                    for p in session.host_path(where).rglob("ToviraB2b*.exe")]

        # The other scope's ALLUSERS is refused by a launch condition; nothing is installed.
        for what, args in (("allusers-1", ["ALLUSERS=1"]), ("allusers-2", ["ALLUSERS=2"])):
            code, log = msiexec.run(what, "/i", windows_path(first), *args)
            assert code == 1603 & 0xFF, (what, code)
            assert re.search(r"LaunchConditions\. Return value [^1]", log), what
            assert msiexec.products() == {}
        assert not installed_anywhere()

        # Into a folder of IT's choosing.
        code, log = msiexec.run("install-chosen", "/i", windows_path(first), r"INSTALLDIR=C:\Kurumsal\Tovira" + "\\")
        assert code == 0, log[-3000:]
        [(product, entry)] = msiexec.products().items()
        assert entry["InstallLocation"] == "C:\\Kurumsal\\Tovira\\"
        assert (chosen / "ToviraB2b.exe").read_bytes() == older.read_bytes()
        assert (chosen / "ToviraB2bTm.exe").is_file()
        assert {p.parent for p in installed_anywhere()} == {chosen}

        # Repaired where it is: a deleted program comes back (msiexec /f fails under Wine).
        (chosen / "ToviraB2b.exe").unlink()
        (start_menu(session) / "Tovira B2b.lnk").unlink()
        code, log = msiexec.run("repair", "/i", windows_path(first), "REINSTALL=ALL", "REINSTALLMODE=omus")
        assert code == 0, log[-3000:]
        assert (chosen / "ToviraB2b.exe").read_bytes() == older.read_bytes()
        assert (start_menu(session) / "Tovira B2b.lnk").is_file()

        # A newer build, given no folder, replaces it in the remembered one.
        code, log = msiexec.run("upgrade-chosen", "/i", windows_path(second))
        assert code == 0, log[-3000:]
        [(product, entry)] = msiexec.products().items()
        assert entry["InstallLocation"] == "C:\\Kurumsal\\Tovira\\" and entry["DisplayVersion"] == "16.4.1"
        assert (chosen / "ToviraB2b.exe").read_bytes() == newer.read_bytes()
        assert not (chosen / "ToviraB2bTm.exe").exists()  # the newer package has none
        assert {p.parent for p in installed_anywhere()} == {chosen}

        # And the uninstall empties that folder.
        code, log = msiexec.run("uninstall-chosen", "/x", product)
        assert code == 0, log[-3000:]
        assert msiexec.products() == {}
        assert not chosen.exists()
        assert not installed_anywhere()

        # The per-machine package refuses a per-user install.
        done, machine = make_msi(SETTINGS_FILE, older, tmp_path / "machine", "--per-machine")
        code, log = msiexec.run("per-machine-as-user", "/i", windows_path(machine), 'ALLUSERS=""')
        assert code == 1603 & 0xFF, code
        assert re.search(r"LaunchConditions\. Return value [^1]", log)
        assert msiexec.products() == {} and not installed_anywhere()
    finally:
        session.stop()
