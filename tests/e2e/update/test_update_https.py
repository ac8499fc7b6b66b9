"""The updater over HTTPS (the HTTPS build's updater, its service with a
certificate of the test root that the prefix trusts): the description and
the package fetched and installed; a certificate the PC cannot trust ends
with its own message, nothing fetched past the refusal."""
import shutil

import pytest

from config_service import read_settings, serving
from known_secrets import ACCESS_WORD
from update_support import (Signing, UpdateService, close_box, left_files, new_run, newer_launcher,
                            remove_updater, reset_state, start_updater, updater_box)
from wine_session import LAUNCHER_DIR, UPDATER, built_exe, built_settings

SETTINGS_FILE = built_settings(https=True)
HTTPS_EXE = built_exe(https=True)


@pytest.fixture(scope="module")
def files(tmp_path_factory):
    d = tmp_path_factory.mktemp("update-https")
    signing = Signing(d / "certs")
    return {"updater": signing.sign(HTTPS_EXE.with_name(UPDATER), d / "updater.exe"),
            "newer": signing.sign(newer_launcher(HTTPS_EXE, d / "newer-unsigned.exe"), d / "newer.exe")}


@pytest.fixture
def trusted_service(pki, connection_text):
    yield from serving(UpdateService(settings=read_settings(SETTINGS_FILE), tls=pki.context(pki.good)),
                       connection_text)


@pytest.fixture
def refused_service(pki, connection_text):
    yield from serving(UpdateService(settings=read_settings(SETTINGS_FILE), tls=pki.context(pki.self_signed)),
                       connection_text)


@pytest.fixture
def folder(session, launcher, files):
    reset_state(session)
    folder = session.host_path(LAUNCHER_DIR)
    folder.mkdir(parents=True, exist_ok=True)
    shutil.copy(HTTPS_EXE, folder / "ToviraB2b.exe")
    shutil.copy(files["updater"], folder / UPDATER)
    yield folder
    remove_updater(session)


def test_the_update_over_https_installs_and_starts_the_new_launcher(session, trusted_service, folder, files):
    service = trusted_service
    assert service.base.startswith("https://localhost:")
    service.publish(exe=files["newer"])
    proc = start_updater(session, "Brevanis", ACCESS_WORD)
    run = new_run(session)
    assert proc.wait(30) == 0
    assert (folder / "ToviraB2b.exe").read_bytes() == files["newer"].read_bytes()
    assert all(h.ok for h in service.handshakes)
    session.run_tool("readback.exe", "--close", run.main_window()["hwnd"])


def test_a_certificate_the_pc_cannot_trust_is_refused_with_its_message(session, refused_service, folder, files):
    service = refused_service
    service.publish(exe=files["newer"])
    before = (folder / "ToviraB2b.exe").read_bytes()
    proc = start_updater(session, "Brevanis", ACCESS_WORD)
    box = updater_box(session, 60)
    close_box(session, box)
    assert proc.wait(30) == 14
    assert "sertifikası geçersiz" in box["box_text"]
    assert service.requests == []
    assert (folder / "ToviraB2b.exe").read_bytes() == before
    assert left_files(session) == []


def test_every_certificate_failure_is_one_cause_a_revoked_one_too(session):
    # The client sorts WinHTTP's codes once; the updater's ends follow the
    # cause, so a revoked certificate during a download ends 14 like any other.
    out = session.run_tool("http_causes.exe").decode()
    causes = dict(line.split(" ", 1) for line in out.strip().splitlines())
    assert causes["12170"] == "certificate"  # revoked
    assert {causes[c] for c in ("12175", "12045", "12038", "12037", "12169", "12157", "12179")} == {"certificate"}
    assert causes["12002"] == causes["10060"] == "timed out"
    assert {causes[c] for c in ("12029", "12030", "12007")} == {"transport"}
