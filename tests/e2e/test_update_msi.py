"""The update road of a launcher installed from its package, under Wine's
msiexec: the older build installed and started, a newer package published,
the updater finds the installation through Windows Installer by the firm's
UpgradeCode, runs msiexec silently on the signed package and starts the new
launcher; one product in Add/Remove Programs, the remembered sign-in kept."""
import subprocess

import pytest

from config_service import SETTINGS as SETTINGS_FILE, serving
from msi_support import Msiexec, make_msi, settings_with, windows_path
from signin_support import backoffice, browsers, calls, sign_in, signin_database  # noqa: F401
from update_support import (NEW_STAMP, altered, Signing, UpdateService, built_updater, end_road, left_files, new_run,
                            newer_launcher, pids, reset_state, state_folder, updater_box, close_box,
                            wait_updater_gone)
from wine_session import ROOT, UPDATER, wait_until


@pytest.fixture
def service(connection_text):
    yield from serving(UpdateService(), connection_text)


@pytest.fixture(scope="module")
def packages(tmp_path_factory, session):
    """The older package (the test build and the signed updater) and the
    newer one (the newer build), each signed with the test certificate."""
    d = tmp_path_factory.mktemp("update-msi")
    signing = Signing(d / "certs")
    updater = signing.sign(built_updater(), d / "ToviraB2bTm.exe")
    older = signing.sign(session.exe, d / "older.exe")
    newer = signing.sign(newer_launcher(session.exe, d / "newer-unsigned.exe"), d / "newer.exe")
    made = {"newer_exe": newer}
    oldest = signing.sign(newer_launcher(session.exe, d / "oldest-unsigned.exe", "20150101"), d / "oldest.exe")
    for name, exe, stamp in (("older", older, "20160331"), ("newer", newer, NEW_STAMP),
                             ("oldest", oldest, "20150101")):
        settings = settings_with(SETTINGS_FILE, d, BuildStamp=stamp)
        done, msi = make_msi(settings, exe, d / name, "--updater", str(updater))
        assert done.returncode == 0, done.stderr
        made[name] = signing.sign(msi, d / f"{name}-signed.msi")
        made[f"{name}_unsigned"] = msi
    made["newer_stranger"] = signing.sign(made["newer_unsigned"], d / "newer-stranger.msi", signing.stranger)
    made["newer_exe_stranger"] = signing.sign(newer, d / "newer-stranger.exe", signing.stranger)
    # A byte of the cabinet that carries the files, inside a stream the signature covers.
    cabinet = made["newer"].read_bytes().index(b"MSCF")
    made["newer_altered"] = altered(made["newer"], d / "newer-altered.msi", at=cabinet + 4096)
    made["newer_exe_altered"] = altered(newer, d / "newer-altered.exe")
    return made


def installed_folder(session):
    return next((session.prefix / "drive_c/users").glob("*/AppData/Local/Programs/Tovira B2b/Brevanis"))


def test_a_launcher_installed_by_its_package_is_upgraded_by_the_newer_package(session, service, backoffice,
                                                                              launcher, browsers, packages):
    reset_state(session)
    msiexec = Msiexec(session)
    code, log = msiexec.run("update-older", "/i", windows_path(packages["older"]))
    assert code == 0, log[-3000:]
    try:
        folder = installed_folder(session)
        data = session.host_path(r"C:\ToviraB2B\Brevanis")
        data.mkdir(parents=True, exist_ok=True)
        (data / "kept.txt").write_text("the user's own")
        service.publish(msi=packages["newer"])
        browsers.place("chrome", 1)
        # The older launcher started from its Start-menu shortcut, as a user does.
        menu = next((session.prefix / "drive_c/users").glob("*/AppData/Roaming/Microsoft/Windows/Start Menu/Programs"))
        link = "C:\\" + str((menu / "Tovira B2b.lnk").relative_to(session.prefix / "drive_c")).replace("/", "\\")
        subprocess.Popen(["wine", "start", link], env=session.env, stdout=subprocess.DEVNULL,
                         stderr=subprocess.DEVNULL)
        run = new_run(session, timeout=120)
        wait_updater_gone(session)
        assert (folder / "ToviraB2b.exe").read_bytes() == packages["newer_exe"].read_bytes()
        [(product, entry)] = msiexec.products().items()
        assert entry["DisplayVersion"] == "16.4.1"
        assert (data / "kept.txt").read_text() == "the user's own"
        assert [r.resource for r in service.requests][:4] == ["version", "version", "update", "msi"]
        # The updater asked msiexec for a log, and left no package behind.
        state = state_folder(session)
        assert (state / f"msiexec-{NEW_STAMP}.log").is_file()
        assert list((state / "indirilen").iterdir()) == []
        run.type_credentials("ali", "gizli")
        sign_in(run)
        wait_until(lambda: browsers.record("chrome", 1), 30, what="the browser's start")
        assert calls(backoffice) == [("ali", "gizli")]
        wait_until(lambda: not pids(session, "ToviraB2b.exe"), 30, what="the launcher to end")
    finally:
        end_road(session)
        msiexec.run("update-remove", "/x", windows_path(packages["newer"]))


def test_an_older_package_is_refused_before_msiexec_and_leaves_the_installed_launcher(session, service,
                                                                                       launcher, packages):
    reset_state(session)
    msiexec = Msiexec(session)
    code, log = msiexec.run("update-older-2", "/i", windows_path(packages["older"]))
    assert code == 0, log[-3000:]
    try:
        folder = installed_folder(session)
        before = (folder / "ToviraB2b.exe").read_bytes()
        # A downgrade: the updater refuses it in its own words before msiexec runs.
        service.publish(version="20150101", msi=packages["oldest"])
        proc = subprocess.Popen(["wine", str(folder / UPDATER), "Brevanis", "Tv7Kq2Xw9Lm4Pz8Rb3"],
                                env=session.env, cwd=str(folder), stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
        box = updater_box(session, 60)
        text = box["box_text"]
        close_box(session, box)
        assert proc.wait(30) == 39
        assert "(20150101) kurulu sürümden (20160331) eski" in text, text
        assert service.requests_for("msi") == []
        assert not session.inspect("msiexec.exe")["windows"]
        assert (folder / "ToviraB2b.exe").read_bytes() == before
        [(product, entry)] = msiexec.products().items()
        assert entry["DisplayVersion"] == "16.3.31"
        assert left_files(session) == []
        assert not pids(session, "ToviraB2b.exe")
    finally:
        end_road(session)
        msiexec.run("update-remove-2", "/x", windows_path(packages["older"]))


@pytest.mark.parametrize("extra, words", [
    ("UpdateAcceptUnsigned = yes\n", "a signed build refuses it"),
])
def test_a_signed_build_refuses_the_trial_key(tmp_path, extra, words):
    settings = tmp_path / "trial.ini"
    settings.write_text(SETTINGS_FILE.read_text(encoding="utf-8") + extra, encoding="utf-8")
    (tmp_path / "cert.pfx").write_bytes(b"not read")
    done = subprocess.run(["bash", str(ROOT / "scripts/build.sh"), "--sign", str(tmp_path / "cert.pfx"),
                           str(settings)], capture_output=True, text=True, timeout=60)
    assert done.returncode == 2 and words in done.stderr


@pytest.mark.parametrize("package, kind, signer", [
    ("newer", "valid", "Tovira Test Signer"),
    ("newer_stranger", "valid", "Baska Firma Signer"),
    # Wine 8 does not check an MSI's digest (osslsigncode finds it broken;
    # Windows refuses it with TRUST_E_BAD_DIGEST): here only the description's
    # SHA-256 stands between a changed package and its install.
    ("newer_altered", "valid", "Tovira Test Signer"),
    ("newer_unsigned", "unsigned", ""),
    ("newer_exe", "valid", "Tovira Test Signer"),
    ("newer_exe_stranger", "valid", "Baska Firma Signer"),
    ("newer_exe_altered", "invalid", ""),
])
def test_what_wine_checks_of_a_signature(session, packages, package, kind, signer):
    """The updater's own check under Wine: an exe's digest (a changed byte is
    refused) and who signed, read from the signature; the chain is not
    checked here (another firm's root passes as valid), which is why the
    updater compares the signer with its own."""
    import json
    got = json.loads(session.run_tool("signature_check.exe", windows_path(packages[package])).decode("utf-8"))
    assert (got["kind"], got["signer"]) == (kind, signer), got
