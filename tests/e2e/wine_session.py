"""The Wine session of the tests: a private Xvfb with a window manager and
a keymap for the Turkish letters, a fresh Wine prefix with the Windows-side
test programs (tests/wine) in C:\\Tools, and the recording stand-ins placed
where the launcher looks for a browser or the updater.

`session.host_path(r"C:\\...")` maps a path of the prefix to the host,
`session.set_dpi(144)` changes the prefix's LogPixels for programs started
after it, `session.run_tool(...)` runs a test program, and
`session.place_browser("chrome")` / `session.place_updater()` put the recorder
in place. The display has a window manager (openbox), as a desk has: windows
get title bars and a message box takes the keyboard focus. Under
pytest-xdist every worker has its own Xvfb, prefix and copy of the launcher,
whose service port is its own (see `worker_index`). Waits poll with
timeouts; nothing sleeps for a fixed time to let a program catch up.
Screenshots go to $TOVIRA_TEST_OUTPUT/screenshots (default
build/test-output/screenshots).
"""
import contextlib
import json
import os
import re
import select
import shutil
import subprocess
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
LAUNCHER_DIR = r"C:\Apps\Launcher"
UPDATER = "ToviraB2bTm.exe"
# Where the launcher looks for each browser, in the order it tries them.
BROWSER_PATHS = {
    ("chrome", 1): r"C:\Program Files (x86)\Google\Chrome\Application\chrome.exe",
    ("chrome", 2): r"C:\Program Files\Google\Chrome\Application\chrome.exe",
    ("firefox", 1): r"C:\Program Files (x86)\Mozilla Firefox\Firefox.exe",
    ("firefox", 2): r"C:\Program Files\Mozilla Firefox\Firefox.exe",
}



class HarnessError(AssertionError):
    pass


def wait_until(predicate, timeout, interval=0.1, what="condition"):
    """Polls predicate() until it returns something truthy; returns that value."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() >= deadline:
            raise HarnessError(f"timed out after {timeout}s waiting for {what}")
        time.sleep(interval)


def worker_index():
    """0 outside pytest-xdist and for its first worker, n for worker "gw<n>"."""
    name = os.environ.get("PYTEST_XDIST_WORKER", "")
    return int(name[2:]) if name.startswith("gw") and name[2:].isdigit() else 0


def built_exe(https=False):
    """The launcher this worker runs: the test build's exe (or its HTTPS
    build's), or the worker's own copy of it (the same program, its service
    on a port of its own)."""
    if os.environ.get("TOVIRA_TEST_EXE") and not https:
        return Path(os.environ["TOVIRA_TEST_EXE"])
    n = worker_index()
    build = ROOT / "build/win32-test"
    first, copies = (build / "https", build / "https-workers") if https else (build, build / "workers")
    exe = first / "ToviraB2b.exe" if n == 0 else copies / str(n) / "ToviraB2b.exe"
    if n and not exe.is_file():
        raise HarnessError(f"worker {n} has no copy of the launcher ({exe}): build with "
                           f"TOVIRA_TEST_WORKERS={n + 1} or more, or run fewer workers")
    return exe


def built_settings(https=False):
    """The settings file of the exe `built_exe(https)` gives: build/test-settings.ini
    (or -https.ini), or the worker's own build/test-settings[-https]-<n>.ini."""
    n = worker_index()
    name = "test-settings" + ("-https" if https else "") + (f"-{n}" if n else "") + ".ini"
    return ROOT / "build" / name


def output_dir():
    return Path(os.environ.get("TOVIRA_TEST_OUTPUT", ROOT / "build" / "test-output"))


def place_file(source, target):
    """Copies beside the target and renames over it: a copy of the program
    that is still running keeps its own file instead of having it rewritten
    under it."""
    staging = target.with_name(target.name + ".new")
    shutil.copy2(source, staging)
    os.replace(staging, target)


class WineSession:
    """A private Xvfb and a fresh Wine prefix, kept up for the whole test session."""

    def __init__(self, exe=None, tools=None):
        self.exe = Path(exe or built_exe())
        self.tools = Path(tools or os.environ.get("TOVIRA_TEST_TOOLS", ROOT / "build/win32-test/tests/wine"))
        if not self.exe.is_file():
            raise HarnessError(f"launcher not built: {self.exe}")
        if not (self.tools / "readback.exe").is_file():
            raise HarnessError(f"inspection tool not built: {self.tools / 'readback.exe'}")
        self.tmp = Path(tempfile.mkdtemp(prefix="tovira-wine-"))
        self.prefix = self.tmp / "prefix"
        self.logs = self.tmp / "logs"
        self.logs.mkdir()
        self.xvfb = None
        self.window_manager = None
        self.display = None
        self.env = None
        self.dpi = 96
        self.placed = []
        self.boxes_seen = {}  # (hwnd, caption, text) -> the box as first seen

    # Life -------------------------------------------------------------
    def start(self):
        self._start_xvfb()
        # openbox now and then ends at once on a display just made; a new one
        # is tried before the session gives up.
        for attempt in range(3):
            try:
                self._start_window_manager()
                break
            except HarnessError:
                if attempt == 2 or self.window_manager.poll() is None:
                    raise
        self._map_turkish_letters()
        self.env = dict(os.environ, WINEPREFIX=str(self.prefix), WINEDEBUG="-all",
                        WINEDLLOVERRIDES="mscoree,mshtml=", DISPLAY=f":{self.display}")
        self.env.pop("WAYLAND_DISPLAY", None)
        self._run(["wineboot", "-i"], timeout=240)
        subprocess.run(["wineserver", "-p"], env=self.env, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=30)
        self._own_user_folders()
        tools = self.host_path(r"C:\Tools")
        tools.mkdir(parents=True, exist_ok=True)
        for f in self.tools.glob("*.exe"):
            shutil.copy2(f, tools / f.name)
        # The first program of a prefix is slow; later starts take a second.
        self.run_tool("readback.exe", timeout=120)
        self.started_at = time.time()
        return self

    def _own_user_folders(self):
        """A fresh prefix links the user's Desktop, Documents... to the host's
        home folder, which every prefix of the machine shares: what a test
        puts there (the per-user package's desktop shortcut) would land in the
        home of whoever runs the tests. The prefix gets folders of its own."""
        for link in (self.prefix / "drive_c/users").glob("*/*"):
            if link.is_symlink():
                link.unlink()
                link.mkdir()

    def stop(self):
        if self.env:
            subprocess.run(["wineserver", "-k"], env=self.env, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, timeout=60)
            try:
                subprocess.run(["wineserver", "-w"], env=self.env, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL, timeout=30)
            except subprocess.TimeoutExpired:
                pass
        # After the wine server has ended, so its registry files are written.
        self.keep_outputs()
        for proc in (self.window_manager, self.xvfb):
            if proc:
                proc.terminate()
                try:
                    proc.wait(10)
                except subprocess.TimeoutExpired:
                    proc.kill()
                    proc.wait(10)
        shutil.rmtree(self.tmp, ignore_errors=True)

    def saw_box(self, box):
        """Keeps a message box the launcher showed (readback.exe's dict)."""
        self.boxes_seen.setdefault((box["hwnd"], box["caption"], box.get("box_text")), box)

    def keep_outputs(self):
        """Copies the Wine logs and every file of the prefix written during the
        session (remember-me files, recordings, the registry) to
        <output>/wine/<session>, and appends the message boxes seen to
        <output>/message-boxes.log, for the secrets check at the end of the run."""
        if self.boxes_seen:
            output_dir().mkdir(parents=True, exist_ok=True)
            with open(output_dir() / "message-boxes.log", "a", encoding="utf-8") as log:
                for box in self.boxes_seen.values():
                    log.write(json.dumps({"caption": box["caption"], "text": box.get("box_text")},
                                         ensure_ascii=False) + "\n")
            self.boxes_seen.clear()
        if not self.tmp.exists():
            return
        target = output_dir() / "wine" / self.tmp.name
        shutil.copytree(self.logs, target / "logs", dirs_exist_ok=True)
        since = getattr(self, "started_at", None)
        if since is None or not self.prefix.is_dir():
            return
        for path in self.prefix.rglob("*"):
            try:
                if path.is_file() and not path.is_symlink() and path.stat().st_mtime >= since:
                    copy = target / "prefix" / path.relative_to(self.prefix)
                    copy.parent.mkdir(parents=True, exist_ok=True)
                    shutil.copy2(path, copy)
            except OSError:
                pass

    def _start_xvfb(self):
        """An Xvfb on a display number it picks itself (-displayfd), so that
        sessions started at the same moment never race for one."""
        read_end, write_end = os.pipe()
        err = open(self.logs / "xvfb.log", "wb")
        try:
            proc = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1600x1200x24",
                                     "-nolisten", "tcp"], stdout=subprocess.DEVNULL, stderr=err,
                                    pass_fds=(write_end,))
            os.close(write_end)
            got = b""
            deadline = time.monotonic() + 30
            while not got.endswith(b"\n"):
                left = deadline - time.monotonic()
                if left <= 0 or not select.select([read_end], [], [], left)[0]:
                    proc.kill()
                    raise HarnessError("Xvfb did not say its display within 30s")
                chunk = os.read(read_end, 64)
                if not chunk:
                    raise HarnessError(f"Xvfb ended with {proc.wait(10)}: see {self.logs / 'xvfb.log'}")
                got += chunk
        finally:
            os.close(read_end)
        self.xvfb, self.display = proc, int(got.strip())

    def _start_window_manager(self):
        """openbox on the display, as a desk has a window manager: title bars,
        and a message box that takes the keyboard focus. Ready once it has
        set its check window on the root."""
        env = dict(os.environ, DISPLAY=f":{self.display}")
        env.pop("WAYLAND_DISPLAY", None)
        err = open(self.logs / "openbox.log", "wb")
        self.window_manager = subprocess.Popen(["openbox", "--sm-disable"], env=env, stdout=subprocess.DEVNULL,
                                               stderr=err, stdin=subprocess.DEVNULL)

        def managed():
            if self.window_manager.poll() is not None:
                raise HarnessError(f"openbox ended with {self.window_manager.returncode}: see the log in "
                                   f"{self.logs}")
            out = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=env, stdout=subprocess.PIPE,
                                 stderr=subprocess.DEVNULL, timeout=10).stdout
            return b"window id" in out

        wait_until(managed, 30, interval=0.05, what="the window manager")

    # Lower and upper case on one key each, as a Turkish keyboard has them.
    TURKISH_KEYS = [("gbreve", "Gbreve"), ("udiaeresis", "Udiaeresis"), ("scedilla", "Scedilla"),
                    ("idotless", "Iabovedot"), ("odiaeresis", "Odiaeresis"), ("ccedilla", "Ccedilla")]

    def _map_turkish_letters(self):
        """Puts the Turkish letters on spare keys before any program starts.
        xdotool would otherwise remap a spare key for each such letter while
        it types, and a busy Wine can read the map back after xdotool has
        already put it back, and so see another letter."""
        env = dict(os.environ, DISPLAY=f":{self.display}")
        table = subprocess.run(["xmodmap", "-pke"], env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                               check=True, timeout=30).stdout.decode()
        spare = [int(m) for m in re.findall(r"^keycode\s+(\d+) =\s*$", table, re.M)]
        if len(spare) < len(self.TURKISH_KEYS):
            raise HarnessError("no spare keys on the display for the Turkish letters")
        lines = [f"keycode {code} = {lower} {upper}" for code, (lower, upper) in zip(spare, self.TURKISH_KEYS)]
        subprocess.run(["xmodmap", "-"], env=env, input="\n".join(lines).encode(), check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=30)

    def _run(self, cmd, timeout, cwd=None, input=None):
        with open(self.logs / "wine-stderr.log", "ab") as err:
            return subprocess.run(cmd, env=self.env, stdout=subprocess.PIPE, stderr=err, timeout=timeout,
                                  cwd=cwd, input=input).stdout

    # Paths and settings ------------------------------------------------
    def host_path(self, windows_path):
        r"""The host path of a C: path in the prefix (C:\x\y -> <prefix>/drive_c/x/y)."""
        p = windows_path.replace("/", "\\")
        if not p[:2].upper() == "C:":
            raise ValueError(f"not a C: path: {windows_path}")
        parts = [x for x in p[2:].split("\\") if x]
        return self.prefix.joinpath("drive_c", *parts)

    def set_dpi(self, dpi):
        """Sets LogPixels for programs started from now on (96 = 100 %, 144 = 150 %)."""
        self._run(["wine", "reg", "add", r"HKCU\Control Panel\Desktop", "/v", "LogPixels", "/t", "REG_DWORD",
                   "/d", str(dpi), "/f"], timeout=60)
        self.dpi = dpi

    # Windows-side tools ------------------------------------------------
    def run_tool(self, name, *args, timeout=30, input=None):
        """Runs a tests/wine program to its end and returns its standard output
        (`input`: bytes for its standard input)."""
        return self._run(["wine", str(self.host_path(r"C:\Tools") / name), *args], timeout=timeout, input=input)

    def start_tool(self, name, *args):
        """Starts a tests/wine program and returns its Popen (standard output piped)."""
        err = open(self.logs / f"{name}.stderr", "ab")
        return subprocess.Popen(["wine", str(self.host_path(r"C:\Tools") / name), *args], env=self.env,
                                stdout=subprocess.PIPE, stderr=err)

    @contextlib.contextmanager
    def holding_open(self, windows_path):
        """Keeps a file of the prefix open without sharing (tests/wine/hold_open.exe)
        for the body of the with-block, so that every other open of it fails."""
        stop_path = r"C:\Tools\hold_open.stop"
        stop = self.host_path(stop_path)
        stop.unlink(missing_ok=True)
        holder = self.start_tool("hold_open.exe", windows_path, stop_path)
        try:
            assert holder.stdout.readline().strip() == b"held"
            yield holder
        finally:
            stop.touch()
            assert holder.wait(30) == 0

    # Stand-ins ---------------------------------------------------------
    def place_recorder(self, windows_path, host=None):
        """Puts the recorder at a path of the prefix (host: its host path,
        for a path off drive C); it goes again at the end of the test (the
        `launcher` fixture removes what was placed)."""
        recorder = Recorder(self, windows_path, host).place()
        self.placed.append(recorder)
        return recorder

    def place_browser(self, browser, tried=2):
        """The recorder as "chrome" or "firefox" at the path the launcher tries
        first (tried=1) or second (tried=2)."""
        return self.place_recorder(BROWSER_PATHS[(browser, tried)])

    def place_updater(self):
        """The recorder as the updater beside the launcher."""
        return self.place_recorder(LAUNCHER_DIR + "\\" + UPDATER)

    def remove_placed(self):
        while self.placed:
            self.placed.pop().remove()

    def inspect(self, exe=None):
        """Every visible top-level window (of `exe` only, when given), as readback.exe reports it."""
        args = ["--exe", exe] if exe else []
        out = self.run_tool("readback.exe", *args)
        return json.loads(out.decode("utf-8"))

    def press(self, hwnd):
        """Clicks a button from outside (BM_CLICK), e.g. the OK of a message box."""
        self.run_tool("readback.exe", "--press", hwnd)

    def xdotool(self, *args):
        subprocess.run(["xdotool", *args], env=self.env, check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=30)

    def screenshot(self, name, rect=None):
        """Saves the screen (or rect {x,y,w,h}) as <output>/screenshots/<name>.png."""
        from PIL import Image
        target = output_dir() / "screenshots"
        target.mkdir(parents=True, exist_ok=True)
        raw = self.tmp / "shot.png"
        subprocess.run(["import", "-window", "root", str(raw)], env=self.env, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=30)
        img = Image.open(raw).convert("RGB")
        if rect:
            img = img.crop((rect["x"], rect["y"], rect["x"] + rect["w"], rect["y"] + rect["h"]))
        path = target / f"{name}.png"
        img.save(path)
        return path


class Recorder:
    """tests/wine/recorder.exe at a path of the prefix, standing in for a
    browser or the updater: once started it writes its command line and
    arguments to <path>.json and ends."""

    def __init__(self, session, windows_path, host=None):
        self.session = session
        self.windows_path = windows_path
        self.host = host or session.host_path(windows_path)
        self.record_path = self.host.with_name(self.host.name + ".json")

    def place(self):
        self.host.parent.mkdir(parents=True, exist_ok=True)
        place_file(self.session.tools / "recorder.exe", self.host)
        self.forget()
        return self

    def forget(self):
        """Drops the record of an earlier start."""
        self.record_path.unlink(missing_ok=True)

    def remove(self):
        self.host.unlink(missing_ok=True)
        self.forget()

    def started(self):
        return self.record_path.exists()

    def record(self):
        """{"command_line": ..., "argv": [...]} of its start, or None."""
        if not self.record_path.is_file():
            return None
        return json.loads(self.record_path.read_text(encoding="utf-8"))

    def wait_record(self, timeout=20):
        wait_until(self.record_path.exists, timeout, what=f"{self.windows_path} to be started")
        return self.record()
