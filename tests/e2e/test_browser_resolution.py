"""Chrome at neither of its two known paths, through the real shell: the
launcher hands the shell the full path of a registered (App Paths) or
search-path Chrome, never the bare word "chrome", which the shell looks for
in the launcher's own folder and in the current folder first. A chrome.exe
dropped there gets no session, however a registration or the search path
names those folders."""
import contextlib
import shutil
from typing import NamedTuple, Optional

import pytest

from hostile_support import drive_letter
from signin_support import NO_CHROME, PORTAL, calls, expect_message, opened_record, sign_in
from wine_session import LAUNCHER_DIR, wait_until

APP_PATHS = r"Software\Microsoft\Windows\CurrentVersion\App Paths\chrome.exe"
# The launcher's folder is also its current folder (launcher.start).
PLANTED = LAUNCHER_DIR + r"\chrome.exe"
PER_USER = r"C:\users\Public\AppData\Local\Google\Chrome\Application\chrome.exe"
ON_PATH = r"C:\Araclar\chrome.exe"
PUBLIC = r"C:\users\Public"
# A folder whose name is not 8.3 has a short name of its own.
LONG_DIR = r"C:\Apps\Tovira Launcher"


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
    assert opened_record(run, browsers, "chrome", 2)["argv"][1:] == ["--app=" + PORTAL + "S-ALI-1"]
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


class Way(NamedTuple):
    """How a planted chrome.exe is named to the launcher. {short}: the short
    name of LONG_DIR; {z}: the prefix's drive C as drive Z writes it."""
    name: str
    entry: Optional[str] = None       # a search path folder, before C:\Araclar
    registered: Optional[str] = None  # the user's App Paths value
    folder: str = "launcher"          # where the exe lies: launcher, long, share
    program: Optional[str] = None     # the path Wine starts it by (default its host path)
    letter: Optional[str] = None      # M: mapped to C:\Apps, S: to the share
    planted: str = "own"              # beside the launcher, or in the current folder


WAYS = [
    # The launcher's folder on the search path, spelt otherwise.
    Way("forward slashes", entry="C:/Apps/Launcher"),
    Way("mixed slashes", entry="C:\\Apps/Launcher"),
    Way("short name", entry=r"C:\Apps\{short}", folder="long"),
    Way("short name in lower case", entry=r"c:\apps\{short_lower}", folder="long"),
    Way("\\\\?\\ form", entry=r"\\?\C:\Apps\Launcher"),
    Way("\\\\.\\ form", entry=r"\\.\C:\Apps\Launcher"),
    Way("a \\.\\ step", entry=r"C:\Apps\.\Launcher"),
    Way("a trailing \\.", entry=r"C:\Apps\Launcher\."),
    Way("a \\..\\ step", entry=r"C:\Apps\Launcher\..\Launcher"),
    Way("a doubled backslash", entry=r"C:\Apps\\Launcher"),
    Way("a trailing dot", entry=r"C:\Apps\Launcher."),
    Way("drive Z", entry=r"Z:{z}\Apps\Launcher"),
    Way("a mapped letter", entry=r"M:\Launcher", program=r"C:\Apps\Launcher\ToviraB2b.exe", letter="M"),
    # The launcher started by another spelling of its folder.
    Way("started by its short name", entry=LONG_DIR, folder="long", program=r"C:\Apps\{short}\ToviraB2b.exe"),
    Way("started through a mapped letter", entry=LAUNCHER_DIR, program=r"M:\Launcher\ToviraB2b.exe", letter="M"),
    Way("started from a share, its letter on the path", entry=r"S:\app", folder="share",
        program=r"\\sunucu\paylasim\app\ToviraB2b.exe", letter="S"),
    Way("started by the share's letter, the share on the path", entry=r"\\sunucu\paylasim\app", folder="share",
        program=r"S:\app\ToviraB2b.exe", letter="S"),
    # The current folder on the search path.
    Way("the current folder", entry=PUBLIC, planted="current"),
    Way("the current folder spelt otherwise", entry="c:/users/public/", planted="current"),
    # A registration that names a chrome.exe in either folder.
    Way("registered beside the launcher", registered=LAUNCHER_DIR + r"\chrome.exe"),
    Way("registered through ..", registered=r"C:\Apps\Launcher\..\Launcher\chrome.exe"),
    Way("registered by the short name", registered=r"C:\Apps\{short}\chrome.exe", folder="long"),
    Way("registered in the current folder", registered=PUBLIC + r"\chrome.exe", planted="current"),
]


@pytest.mark.parametrize("way", WAYS, ids=[w.name for w in WAYS])
def test_a_chrome_exe_in_the_launchers_or_the_current_folder_gets_no_session_however_named(
        session, service, backoffice, launcher, registry, share, way):
    folders = {"launcher": session.host_path(LAUNCHER_DIR), "long": session.host_path(LONG_DIR), "share": share / "app"}
    folder = folders[way.folder]
    folder.mkdir(parents=True, exist_ok=True)
    short = session.run_tool("short_name.exe", LONG_DIR).decode().rsplit("\\", 1)[-1] if way.folder == "long" else ""
    assert way.folder != "long" or (short and short != "Tovira Launcher"), "Wine gives the folder a short name"
    names = {"short": short, "short_lower": short.lower(), "z": str(session.host_path("C:\\")).replace("/", "\\")}
    spelt = lambda text: text.format(**names) if text else text  # noqa: E731
    current = session.host_path(PUBLIC)
    planted = session.place_recorder("the planted chrome.exe",
                                     host=(folder if way.planted == "own" else current) / "chrome.exe")
    chrome = session.place_recorder(ON_PATH)
    if way.registered:
        registry("HKCU", spelt(way.registered))
    letters = {"M": session.host_path(r"C:\Apps"), "S": share}
    with contextlib.ExitStack() as mapped:
        if way.letter:
            mapped.enter_context(drive_letter(session, way.letter, letters[way.letter]))
        session.env["WINEPATH"] = ";".join(e for e in (spelt(way.entry), r"C:\Araclar") if e)
        try:
            run = launcher.start_ready(folder=folder, program=spelt(way.program), cwd=current)
        finally:
            del session.env["WINEPATH"]
        try:
            run.type_credentials("ali", "gizli")
            sign_in(run)
            assert run.wait_exit(30) == 0
            started = wait_until(lambda: [r.windows_path for r in (planted, chrome) if r.started()], 20,
                                 what="a chrome.exe to be started")
            print(f"{way.name}: the session went to {started}")
            assert started == [ON_PATH]
            assert chrome.record()["argv"][1:] == ["--app=" + PORTAL + "S-ALI-1"]
        finally:
            run.kill()
            # A start through M: keeps its data on M:'s root.
            shutil.rmtree(session.host_path(r"C:\Apps\ToviraB2B"), ignore_errors=True)
