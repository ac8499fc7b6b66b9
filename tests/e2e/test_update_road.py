"""The update road end to end under Wine: the real launcher hands off, the
real updater fetches the description and the package from the
configuration service, checks them and installs, and the new launcher comes
up and signs in. Then the ways it ends without the new launcher, each with
its message, its exit code, the installed launcher untouched and nothing
left behind."""
import shutil

import pytest

from config_service import Reply, serving
from launcher import CAPTION
from signin_support import backoffice, browsers, calls, sign_in, signin_database  # noqa: F401
from update_support import (NEW_STAMP, UPDATER_CAPTION, Signing, UpdateService, altered, built_updater,
                            close_box, left_files, new_run, newer_launcher, pids, place_updater, reset_state,
                            start_updater, updater_box, updater_windows, wait_updater_gone)
from wine_session import LAUNCHER_DIR, UPDATER, wait_until

ACCESS_WORD = "Tv7Kq2Xw9Lm4Pz8Rb3"


@pytest.fixture
def service(connection_text):
    """The configuration service with the description and the packages."""
    yield from serving(UpdateService(), connection_text)


@pytest.fixture(scope="module")
def files(tmp_path_factory, session):
    """The signed updater, the newer launcher signed by the same certificate,
    by another firm's, altered after signing and unsigned."""
    d = tmp_path_factory.mktemp("update")
    signing = Signing(d / "certs")
    newer = newer_launcher(session.exe, d / "newer.exe")
    made = {
        "updater": signing.sign(built_updater(), d / "updater-signed.exe"),
        "unsigned_updater": built_updater(),
        "newer": signing.sign(newer, d / "newer-signed.exe"),
        "newer_unsigned": newer,
        "newer_stranger": signing.sign(newer, d / "newer-stranger.exe", signing.stranger),
    }
    made["newer_altered"] = altered(made["newer"], d / "newer-altered.exe")
    # A build whose stamp is not the published version: the firm's mistake.
    made["wrong_stamp"] = signing.sign(newer_launcher(session.exe, d / "wrong.exe", "20160402"),
                                       d / "wrong-signed.exe")
    return made


@pytest.fixture
def road(session, launcher, files):
    """The older launcher in its folder with the signed updater beside it, no
    updater state from an earlier test; the updater ended afterwards."""
    reset_state(session)
    folder = session.host_path(LAUNCHER_DIR)
    folder.mkdir(parents=True, exist_ok=True)
    for leftover in folder.glob("*.yeni"):
        leftover.unlink()
    shutil.copy(session.exe, folder / "ToviraB2b.exe")
    place_updater(session, files["updater"])
    yield folder
    # An updater still showing a message is closed by its box's OK.
    for window in updater_windows(session):
        if window["class"] == "#32770":
            close_box(session, window)
    wait_updater_gone(session, 60)


def installed(folder):
    return (folder / "ToviraB2b.exe").read_bytes()


def test_a_copied_launcher_is_brought_up_to_date_and_still_signs_in(session, service, backoffice, launcher,
                                                                     browsers, road, files):
    service.publish(exe=files["newer"])
    browsers.place("chrome", 1)
    old = launcher.start(clean=False)
    # The older build hands off and ends; the updater shows its window.
    assert old.wait_exit(30) == 0
    window = wait_until(lambda: next((w for w in updater_windows(session) if w["caption"] == UPDATER_CAPTION), None),
                        30, interval=0.2, what="the updater's window")
    assert any(c["text"] == "Brevanis" for c in window["controls"])
    # The new launcher comes up with the new version and signs in.
    run = new_run(session)
    assert installed(road) == files["newer"].read_bytes()
    wait_updater_gone(session)
    assert left_files(session) == []
    updater_requests = [r.resource for r in service.requests]
    assert updater_requests[:4] == ["version", "version", "update", "exe"], updater_requests
    assert updater_requests[4:] == ["version", "connection", "webbase"]
    run.type_credentials("ali", "gizli")
    sign_in(run)
    wait_until(lambda: browsers.record("chrome", 1), 30, what="the browser's start")
    assert calls(backoffice) == [("ali", "gizli")]
