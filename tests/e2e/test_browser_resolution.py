"""Chrome at neither of its two known paths, through the real shell: the
launcher hands the shell the full path of a registered (App Paths) or
search-path Chrome, never the bare word "chrome", which the shell looks for
in the launcher's own folder and in the current folder first. A chrome.exe
dropped there gets no session."""
import pytest

from signin_support import (NO_CHROME, PORTAL, backoffice, browsers, calls, expect_message, sign_in,  # noqa: F401
                            signin_database)
from wine_session import LAUNCHER_DIR, wait_until

APP_PATHS = r"Software\Microsoft\Windows\CurrentVersion\App Paths\chrome.exe"
# The launcher's folder is also its current folder (launcher.start).
PLANTED = LAUNCHER_DIR + r"\chrome.exe"
PER_USER = r"C:\users\Public\AppData\Local\Google\Chrome\Application\chrome.exe"
ON_PATH = r"C:\Araclar\chrome.exe"


@pytest.fixture
def registry(session):
    """Adds values for the body of the test and deletes their keys afterwards."""
    added = []

    def add(hive, value, kind="REG_SZ", view=None):
        key = hive + "\\" + APP_PATHS
        view_args = [view] if view else []
        session._run(["wine", "reg", "add", key, "/ve", "/t", kind, "/d", value, "/f", *view_args], timeout=60)
        added.append((key, view_args))

    yield add
    for key, view_args in added:
        session._run(["wine", "reg", "delete", key, "/f", *view_args], timeout=60)


def test_a_planted_chrome_exe_beside_the_launcher_gets_no_session(session, service, backoffice, launcher,
                                                                  browsers):
    planted = session.place_recorder(PLANTED)
    run = launcher.start_ready()
    run.type_credentials("ali", "gizli")
    sign_in(run)
    expect_message(run, NO_CHROME)
    assert not planted.started()
    assert calls(backoffice) == [("ali", "gizli")]

    # The window stays for another try: with Chrome installed it goes there.
    browsers.place("chrome", 2)
    sign_in(run)
    assert run.wait_exit(30) == 0
    record = wait_until(lambda: browsers.record("chrome", 2), 20, what="the browser's record")
    assert record["argv"][1:] == ["--app=" + PORTAL + "S-ALI-1"]
    assert not planted.started()


@pytest.mark.parametrize("hive,kind,view", [
    ("HKCU", "REG_EXPAND_SZ", None),   # a per-user Chrome writes %LOCALAPPDATA%-style paths
    ("HKLM", "REG_SZ", "/reg:64"),
    ("HKLM", "REG_SZ", "/reg:32"),
])
def test_a_registered_chrome_opens_in_app_mode_by_its_full_path(session, service, backoffice, launcher,
                                                                registry, hive, kind, view):
    chrome = session.place_recorder(PER_USER)
    planted = session.place_recorder(PLANTED)
    value = r"%PUBLIC%\AppData\Local\Google\Chrome\Application\chrome.exe" if kind == "REG_EXPAND_SZ" else PER_USER
    registry(hive, f'"{value}"' if hive == "HKLM" else value, kind, view)
    run = launcher.start_ready()
    run.type_credentials("ali", "gizli")
    sign_in(run)
    assert run.wait_exit(30) == 0
    record = chrome.wait_record()
    assert record["argv"][1:] == ["--app=" + PORTAL + "S-ALI-1"]
    assert record["argv"][0].lower() == PER_USER.lower()
    assert not planted.started()


def test_a_chrome_on_the_search_path_but_never_the_one_in_the_launchers_folder(session, service, backoffice,
                                                                             launcher):
    chrome = session.place_recorder(ON_PATH)
    planted = session.place_recorder(PLANTED)
    # The launcher's folder first on the search path, and a relative entry.
    session.env["WINEPATH"] = LAUNCHER_DIR + r";.;C:\Araclar"
    try:
        run = launcher.start_ready()
    finally:
        del session.env["WINEPATH"]
    run.type_credentials("ali", "gizli")
    sign_in(run)
    assert run.wait_exit(30) == 0
    record = chrome.wait_record()
    assert record["argv"][1:] == ["--app=" + PORTAL + "S-ALI-1"]
    assert not planted.started()
