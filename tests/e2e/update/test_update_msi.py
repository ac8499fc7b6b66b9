"""The update road of a launcher installed from its package, under Wine's
msiexec: the older build installed and started, a newer package published
(each package a real build's launcher and updater), the updater finds the
installation through Windows Installer by the firm's UpgradeCode, hands the
run over to its copy in its state folder (so that nothing of the install
folder is in use), which checks the signed package and what it says of
itself, runs msiexec silently and starts the new launcher; one product in
Add/Remove Programs, the remembered sign-in kept."""
import os
import subprocess

import pytest

from config_service import SETTINGS as SETTINGS_FILE, Reply
from known_secrets import ACCESS_WORD
from msi_support import Msiexec, make_msi, settings_with, windows_path
from remember_support import DATA_DIR
from signin_support import calls, sign_in
from update_support import (NEW_STAMP, OLD_STAMP, OLDER_STAMP, altered, Signing, built_updater, new_run, pids,
                            ready_for_keys, reset_state, stamped_build, stamped_updater, state_folder, updater_box,
                            updater_copy_path, updater_windows, close_box, end_road, wait_updater_gone)
from wine_session import ROOT, UPDATER, wait_until


@pytest.fixture(scope="module")
def packages(tmp_path_factory, session):
    """For each stamp, the package of that real build (its launcher and its
    updater), signed with the test certificate; and packages the updater
    must refuse: another firm's and one whose version is not its name's."""
    d = tmp_path_factory.mktemp("update-msi")
    signing = Signing(d / "certs")
    builds = {OLD_STAMP: (session.exe, built_updater()),
              NEW_STAMP: (stamped_build(session.exe, NEW_STAMP), stamped_updater(session.exe, NEW_STAMP)),
              OLDER_STAMP: (stamped_build(session.exe, OLDER_STAMP), stamped_updater(session.exe, OLDER_STAMP))}
    made = {}
    for name, stamp, changes in (("older", OLD_STAMP, {}), ("newer", NEW_STAMP, {}), ("oldest", OLDER_STAMP, {}),
                                 # The newer build packed for another firm code: another UpgradeCode.
                                 ("other_firm", NEW_STAMP, {"FirmCode": "Baskafirma"}),
                                 # The newer build in a package named 20160402 (ProductVersion 16.4.2).
                                 ("wrong_version", NEW_STAMP, {"BuildStamp": "20160402"})):
        exe, updater = builds[stamp]
        made[f"{name}_exe"] = signing.sign(exe, d / f"{name}.exe")
        made[f"{name}_updater"] = signing.sign(updater, d / f"{name}-{UPDATER}")
        settings = settings_with(SETTINGS_FILE, d, **{"BuildStamp": stamp, **changes})
        done, msi = make_msi(settings, made[f"{name}_exe"], d / name, "--updater", str(made[f"{name}_updater"]))
        assert done.returncode == 0, done.stderr
        made[name] = signing.sign(msi, d / f"{name}-signed.msi")
        made[f"{name}_unsigned"] = msi
    newer = made["newer_exe"]
    made["newer_stranger"] = signing.sign(made["newer_unsigned"], d / "newer-stranger.msi", signing.stranger)
    made["newer_exe_stranger"] = signing.sign(newer, d / "newer-stranger.exe", signing.stranger)
    # A byte of the cabinet that carries the files, inside a stream the signature covers.
    cabinet = made["newer"].read_bytes().index(b"MSCF")
    made["newer_altered"] = altered(made["newer"], d / "newer-altered.msi", at=cabinet + 4096)
    made["newer_exe_altered"] = altered(newer, d / "newer-altered.exe")
    return made


def installed_folder(session):
    return next((session.prefix / "drive_c/users").glob("*/AppData/Local/Programs/Tovira B2b/Brevanis"))


@pytest.fixture
def installed(session, packages):
    """The older package installed (no updater state from an earlier test);
    afterwards every updater's message closed, the updaters ended and
    whatever is installed removed."""
    reset_state(session)
    msiexec = Msiexec(session)
    code, log = msiexec.run("install-older", "/i", windows_path(packages["older"]))
    assert code == 0, log[-3000:]
    yield msiexec
    for box in [w for w in session.inspect(UPDATER)["windows"] if w["class"] == "#32770"]:
        close_box(session, box)
    end_road(session)
    for code in msiexec.products():
        msiexec.run("remove", "/x", code)


def exit_code_watch(session):
    """Watches for the updater's copy and gives its exit code once it ends."""
    return session.start_tool("readback.exe", "--exit-code-of", updater_copy_path(session), "90000")


def watched_code(watch):
    out, _ = watch.communicate(timeout=120)
    return int(out)


def start_installed_updater(session, folder):
    """The updater in the install folder, started as the launcher starts it."""
    return subprocess.Popen(["wine", str(folder / UPDATER), "Brevanis", ACCESS_WORD], env=session.env,
                            cwd=str(folder), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def test_a_launcher_installed_by_its_package_is_upgraded_by_the_newer_package(session, service, backoffice,
                                                                              launcher, browsers, packages,
                                                                              installed):
    msiexec = installed
    folder = installed_folder(session)
    data = session.host_path(DATA_DIR)
    data.mkdir(parents=True, exist_ok=True)
    (data / "kept.txt").write_text("the user's own")
    # No remembered sign-in of an earlier test: the name typed below is the whole name.
    (data / "tovirab2b").unlink(missing_ok=True)
    service.publish(msi=packages["newer"])
    browsers.place("chrome", 1)
    watch = exit_code_watch(session)
    # The older launcher started from its Start-menu shortcut, as a user does.
    menu = next((session.prefix / "drive_c/users").glob("*/AppData/Roaming/Microsoft/Windows/Start Menu/Programs"))
    link = "C:\\" + str((menu / "Tovira B2b.lnk").relative_to(session.prefix / "drive_c")).replace("/", "\\")
    subprocess.Popen(["wine", "start", link], env=session.env, stdout=subprocess.DEVNULL,
                     stderr=subprocess.DEVNULL)
    run = new_run(session, timeout=120)
    # The copy ran the install and ended 0, with nothing left for the next boot.
    assert watched_code(watch) == 0
    wait_updater_gone(session)
    assert (folder / "ToviraB2b.exe").read_bytes() == packages["newer_exe"].read_bytes()
    assert (folder / UPDATER).read_bytes() == packages["newer_updater"].read_bytes()
    assert sorted(p.name for p in folder.iterdir()) == ["ToviraB2b.exe", UPDATER]
    [(product, entry)] = msiexec.products().items()
    assert entry["DisplayVersion"] == "16.4.1"
    assert (data / "kept.txt").read_text() == "the user's own"
    assert [r.resource for r in service.requests][:4] == ["version", "version", "update", "msi"]
    # The updater asked msiexec for a log, and left no package behind.
    state = state_folder(session)
    assert (state / "msiexec.log").is_file()
    assert list((state / "indirilen").iterdir()) == []
    ready_for_keys(run, service, 4)
    run.type_credentials("ali", "gizli")
    sign_in(run)
    wait_until(lambda: browsers.record("chrome", 1), 30, what="the browser's start")
    assert calls(backoffice) == [("ali", "gizli")]
    wait_until(lambda: not pids(session, "ToviraB2b.exe"), 30, what="the launcher to end")


@pytest.mark.parametrize("version, package, code, words", [
    # An older build than the installed one: refused before anything is
    # fetched, in the updater's words (not Windows Installer's English box).
    pytest.param(OLDER_STAMP, "oldest", 47, [f"Yayımlanan sürüm ({OLDER_STAMP}), kurulu sürümden ({OLD_STAMP}) "
                                             "daha eski"], id="older-build"),
    # Signed by the same certificate, but another firm's product.
    pytest.param(NEW_STAMP, "other_firm", 38, ["bu firmanın Tovira B2b paketi değil", "UpgradeCode {"],
                 id="another-firms-package"),
    # The firm's package, but of another version than the described one.
    pytest.param(NEW_STAMP, "wrong_version", 39, ["paketin sürümü (16.4.2)", f"({NEW_STAMP} = 16.4.1)"],
                 id="another-version"),
])
def test_a_package_that_is_not_the_described_newer_build_is_refused_before_msiexec(session, service, packages,
                                                                                  installed, version, package,
                                                                                  code, words):
    msiexec = installed
    folder = installed_folder(session)
    before = {p.name: p.read_bytes() for p in folder.iterdir()}
    service.publish(version=version, msi=packages[package])
    watch = exit_code_watch(session)
    # The updater in the install folder hands over to its copy and ends.
    assert start_installed_updater(session, folder).wait(60) == 48
    box = updater_box(session, 60)
    text = box["box_text"]
    close_box(session, box)
    assert watched_code(watch) == code
    for word in words:
        assert word in text, text
    assert "Bayinize" in text
    assert {p.name: p.read_bytes() for p in folder.iterdir()} == before
    [(product, entry)] = msiexec.products().items()
    assert entry["DisplayVersion"] == "16.3.31"
    state = state_folder(session)
    assert not (state / "msiexec.log").exists()
    assert not list(state.glob("indirilen/*"))
    assert not pids(session, "ToviraB2b.exe") and not pids(session, "msiexec.exe")
    # The older build is not even fetched.
    assert ("msi" in [r.resource for r in service.requests]) == (package != "oldest")


def test_the_single_copy_lock_goes_with_the_run_to_the_updaters_copy(session, service, packages, installed):
    """The copy holds only the lock its original handed down: while it runs
    (here showing a refusal), another updater finds the lock taken."""
    folder = installed_folder(session)
    service.publish(version=OLDER_STAMP, msi=packages["oldest"])
    assert start_installed_updater(session, folder).wait(60) == 48
    refusal = updater_box(session, 60)
    second = start_installed_updater(session, folder)
    busy = wait_until(lambda: next((w for w in updater_windows(session) if w["class"] == "#32770"
                                    and w["hwnd"] != refusal["hwnd"]), None), 60, interval=0.3,
                      what="the second updater's message")
    close_box(session, busy)
    assert second.wait(30) == 11
    assert busy["box_text"] == "Güncelleme zaten sürüyor; bitmesini bekleyin."
    close_box(session, refusal)


def test_a_later_run_removes_what_a_run_killed_during_msiexec_left(session, service, installed):
    state = session.host_path(updater_copy_path(session)).parent
    staging = state / "indirilen"
    staging.mkdir(parents=True, exist_ok=True)
    (staging / "ToviraB2b-yeni.msi").write_bytes(b"a package msiexec was reading")
    # Not the updater's: stays. A link in a staged package's name is not
    # followed: it stays, and its target, a file of the user's, as it was.
    (staging / "notlar.txt").write_text("the user's note")
    own = session.host_path(r"C:\users") / "kendi.txt"
    own.write_text("the user's own file")
    os.symlink(own, staging / "ToviraB2b-yeni.exe")
    service.replies["version"] = Reply(status=500)
    watch = exit_code_watch(session)
    assert start_installed_updater(session, installed_folder(session)).wait(60) == 48
    box = updater_box(session, 60)
    close_box(session, box)
    assert watched_code(watch) == 40
    assert sorted(p.name for p in staging.iterdir()) == ["ToviraB2b-yeni.exe", "notlar.txt"]
    assert own.read_text() == "the user's own file"
    own.unlink()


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
