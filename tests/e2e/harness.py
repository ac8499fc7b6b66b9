"""Drives the real ToviraB2b.exe under Wine on a private Xvfb.

Usage: the pytest fixtures in conftest.py build everything. A test takes
`launcher` (and `service`, so that the startup handshake finds a healthy
configuration web service), calls `launcher.start()`, waits for the login
window with `launcher.wait_for_window("Tovira B2b v.5.2")`, drives it with
`type_text`, `key`, `click`, and reads back what the running program shows
with `inspect()`, `main_window()`, `control(id)`, `focused()` and
`boxes()`/`wait_for_box()`; `press_ok(box)` closes a message box and
`wait_exit()` returns the exit code. All reading goes through
tests/wine/readback.exe, which walks the launcher's windows from outside the
process under the same Wine; nothing asks the program about itself.
`session.host_path(r"C:\\...")` maps a path of the prefix to the host, and
`session.set_dpi(144)` changes the prefix's LogPixels for programs started
after it. Screenshots go to $TOVIRA_TEST_OUTPUT/screenshots (default
build/test-output/screenshots). Waits poll with timeouts; nothing sleeps for a
fixed time to let the program catch up.

The display has a window manager (openbox), as a desk has: windows get title
bars and a message box takes the keyboard focus. Under pytest-xdist every
worker has its own Xvfb, prefix and copy of the launcher, whose service port
is its own (see `worker_index`). `session.place_browser("chrome")` and
`session.place_updater()` put the recording stand-in where the launcher looks
for a browser or the updater; `psql(pg, ...)` asks the test PostgreSQL.
"""
import contextlib
import fcntl
import json
import os
import re
import select
import shutil
import socket
import subprocess
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
CAPTION = "Tovira B2b v.5.2"
EXE_NAME = "ToviraB2b.exe"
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


class PsqlError(subprocess.CalledProcessError):
    def __str__(self):
        return f"{super().__str__()}: {(self.stderr or '').strip()}"


def psql(pg, *args, sql=None, db=None, timeout=60):
    """Runs psql against the test PostgreSQL (pg: the `postgres` fixture's
    port, user, db; `db` names another database) and returns its unaligned,
    tuples-only output without the last line end. Fails on the first error."""
    cmd = ["psql", "-X", "-q", "-At", "-v", "ON_ERROR_STOP=1", "-h", "127.0.0.1", "-p", str(pg["port"]),
           "-U", pg["user"], "-d", db or pg["db"], *args]
    done = subprocess.run(cmd, input=sql, capture_output=True, text=True, timeout=timeout,
                          env=dict(os.environ, PGCONNECT_TIMEOUT="10"))
    if done.returncode != 0:
        raise PsqlError(done.returncode, cmd, done.stdout, done.stderr)
    return done.stdout.rstrip("\n")


def load_sql(pg, path):
    """Runs an SQL file. Workers that share one server take turns, since
    what such a file creates for the whole server (a role) would race."""
    lock = Path(tempfile.gettempdir()) / f"tovira-pg-{pg['port']}.lock"
    with open(lock, "a") as held:
        fcntl.flock(held, fcntl.LOCK_EX)
        return psql(pg, "-f", str(path))


def output_dir():
    return Path(os.environ.get("TOVIRA_TEST_OUTPUT", ROOT / "build" / "test-output"))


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
        self.boxes_seen = set()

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
        tools = self.host_path(r"C:\Tools")
        tools.mkdir(parents=True, exist_ok=True)
        for f in self.tools.glob("*.exe"):
            shutil.copy2(f, tools / f.name)
        # The first program of a prefix is slow; later starts take a second.
        self.run_tool("readback.exe", timeout=120)
        self.started_at = time.time()
        return self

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

    def keep_outputs(self):
        """Copies the Wine logs and every file of the prefix written during the
        session (remember-me files, recordings, the registry) to
        <output>/wine/<session>, for the secrets check at the end of the run."""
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
    def place_recorder(self, windows_path):
        """Puts the recorder at a path of the prefix; it goes again at the end
        of the test (the `launcher` fixture removes what was placed)."""
        recorder = Recorder(self, windows_path).place()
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

    def __init__(self, session, windows_path):
        self.session = session
        self.windows_path = windows_path
        self.host = session.host_path(windows_path)
        self.record_path = self.host.with_name(self.host.name + ".json")

    def place(self):
        self.host.parent.mkdir(parents=True, exist_ok=True)
        _place(self.session.tools / "recorder.exe", self.host)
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


def _control_ids():
    """The login window's control ids, as its code and resource script share them."""
    text = (ROOT / "ui/AnamenIds.h").read_text()
    return {name: int(value) for name, value in re.findall(r"#define IDC_(\w+) (\d+)", text)}


CONTROL_IDS = _control_ids()


def walk(controls):
    """All controls of a window, depth first."""
    for c in controls:
        yield c
        yield from walk(c.get("children", []))


def _place(source, target):
    """Copies beside the target and renames over it: a copy of the program
    that is still running keeps its own file instead of having it rewritten
    under it."""
    staging = target.with_name(target.name + ".new")
    shutil.copy2(source, staging)
    os.replace(staging, target)


class Launcher:
    """One run of the launcher, copied to C:\\Apps\\Launcher of the session's prefix."""

    def __init__(self, session):
        self.session = session
        self.proc = None
        self.stderr_path = None

    def start(self, extra_files=None, clean=True, exe=None):
        """Starts the exe (`exe`: another build of it, placed under the same
        name). extra_files: {name beside the exe: host source path}."""
        s = self.session
        if clean:
            shutil.rmtree(s.host_path(r"C:\ToviraB2B"), ignore_errors=True)
        folder = s.host_path(LAUNCHER_DIR)
        folder.mkdir(parents=True, exist_ok=True)
        _place(exe or s.exe, folder / EXE_NAME)
        for name, source in (extra_files or {}).items():
            _place(source, folder / name)
        self.stderr_path = s.logs / f"launcher-{time.monotonic_ns()}.stderr"
        with open(self.stderr_path, "wb") as err:
            self.proc = subprocess.Popen(["wine", str(folder / EXE_NAME)], env=s.env, cwd=str(folder),
                                         stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=err)
        return self

    def start_ready(self, clean=True, extra_files=None, exe=None):
        """Starts the exe and waits until the first activation's work is done:
        the handshake runs inside it, and the window answers again after it."""
        self.start(extra_files=extra_files, clean=clean, exe=exe)
        self.wait_for_window(CAPTION)
        wait_until(lambda: self.main_window() and not self.boxes(), 30, what="the window to be ready")
        return self

    def type_credentials(self, user, password):
        """Types into the user name and password boxes, each clicked first."""
        self.click(self.control(CONTROL_IDS["EDIT_KULADI"]))
        if user:
            self.type_text(user)
        self.click(self.control(CONTROL_IDS["EDIT_SIFRE"]))
        if password:
            self.type_text(password)
        wait_until(lambda: self.control(CONTROL_IDS["EDIT_KULADI"])["text"] == user, 10,
                   what="the user name to arrive")

    # Reading -----------------------------------------------------------
    def inspect(self):
        """The launcher's visible top-level windows (login window and message
        boxes). Each message box seen is written once to
        <output>/message-boxes.log, for the secrets check."""
        windows = self.session.inspect(EXE_NAME)["windows"]
        for box in (w for w in windows if w["class"] == "#32770"):
            seen = (box["hwnd"], box["caption"], box.get("box_text"))
            if seen not in self.session.boxes_seen:
                self.session.boxes_seen.add(seen)
                output_dir().mkdir(parents=True, exist_ok=True)
                with open(output_dir() / "message-boxes.log", "a", encoding="utf-8") as log:
                    log.write(json.dumps({"caption": box["caption"], "text": box.get("box_text")},
                                         ensure_ascii=False) + "\n")
        return windows

    def main_window(self):
        for w in self.inspect():
            if w["caption"] == CAPTION and w["class"] != "#32770":
                return w
        return None

    def wait_for_window(self, what=CAPTION, timeout=30):
        """Waits for a launcher window whose caption is `what` (or for which what(w) holds)."""
        match = what if callable(what) else (lambda w: w["caption"] == what)

        def found():
            if self.proc and self.proc.poll() is not None:
                raise HarnessError(f"launcher ended with {self.proc.returncode} before the window appeared")
            return next((w for w in self.inspect() if match(w)), None)

        return wait_until(found, timeout, interval=0.2, what=f"window {what!r}")

    def control(self, control_id, window=None):
        """A control of the login window by its control id."""
        window = window or self.main_window()
        if not window:
            raise HarnessError("no login window")
        for c in walk(window["controls"]):
            if c["id"] == control_id:
                return c
        raise HarnessError(f"no control with id {control_id}")

    def text_is(self, control_id, text, window=None):
        """True when a control holds exactly `text`. The read-back shows a
        password box's text masked; it is compared inside the read-back tool,
        so the password appears in no output."""
        c = self.control(control_id, window)
        if not c.get("masked"):
            return c["text"] == text
        out = self.session.run_tool("readback.exe", "--same-text", c["hwnd"], input=text.encode("utf-8"))
        return out.strip() == b"true"

    def focused(self, window=None):
        """The control that has the focus in the launcher's thread, or None."""
        window = window or self.main_window()
        if not window:
            return None
        return next((c for c in walk(window["controls"]) if c["focused"]), None)

    def wait_for_focus(self, control_id, timeout=10):
        def check():
            f = self.focused()
            return f if f and f["id"] == control_id else None
        return wait_until(check, timeout, what=f"focus on control {control_id}")

    def boxes(self):
        """Open message boxes: dicts with caption, box_text, icon ('warning', 'error', 'none', ...)."""
        return [w for w in self.inspect() if w["class"] == "#32770"]

    def wait_for_box(self, caption=None, timeout=30):
        return self.wait_for_window(lambda w: w["class"] == "#32770" and (caption is None or w["caption"] == caption),
                                    timeout)

    def press_ok(self, box):
        ok = next(c for c in box["controls"] if c["class"].lower() == "button")
        self.session.press(ok["hwnd"])
        wait_until(lambda: all(b["hwnd"] != box["hwnd"] for b in self.boxes()), 10, what="box to close")

    # Driving -----------------------------------------------------------
    def _focus_x(self):
        """Gives the X input focus to the launcher's foreground window.

        The window manager focuses a window when it appears; this keeps keys
        going to the launcher when the focus was left elsewhere (a window that
        has gone, another program's). Wine turns the X focus into the
        activation of the window it already considers active, so this changes
        nothing on the Windows side when the launcher is in front."""
        windows = self.inspect()
        target = next((w for w in windows if w["foreground"]), None) or \
            next((w for w in windows if w["class"] == "#32770"), None) or \
            next((w for w in windows if w["caption"] == CAPTION), None)
        if not target:
            raise HarnessError("no launcher window to send keys to")
        pattern = "^" + re.escape(target["caption"]) + "$"
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", pattern], env=self.session.env,
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=30).stdout.split()
        if not found:
            raise HarnessError(f"no X window for {target['caption']!r}")
        xid = found[-1].decode()
        now = subprocess.run(["xdotool", "getwindowfocus"], env=self.session.env, stdout=subprocess.PIPE,
                             stderr=subprocess.DEVNULL, timeout=30).stdout.strip().decode()
        if now != xid:
            self.session.xdotool("windowfocus", "--sync", xid)

    def key(self, *names):
        """Presses keys by their X names: "Return", "Tab", "Escape", "space", "shift+Tab"."""
        self._focus_x()
        self.session.xdotool("key", "--delay", "60", *names)

    def type_text(self, text):
        """Types text as key presses (xdotool maps letters such as ş, İ to spare keys)."""
        self._focus_x()
        self.session.xdotool("type", "--delay", "60", text)

    def click(self, control, window=None):
        """A left click in the middle of a control (its 'screen' rect)."""
        r = control["screen"]
        self.session.xdotool("mousemove", str(r["x"] + r["w"] // 2), str(r["y"] + r["h"] // 2), "click", "1")

    def screenshot(self, name):
        w = self.main_window()
        return self.session.screenshot(name, w["rect"] if w else None)

    # Ending ------------------------------------------------------------
    def is_running(self):
        return self.proc is not None and self.proc.poll() is None

    def wait_exit(self, timeout=30):
        """Waits for the process to end and returns its exit code."""
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            raise HarnessError(f"launcher still running after {timeout}s")

    def kill(self, wait=True):
        """Ends the run if it still goes; with wait, until no launcher window
        is left (of any run: end every run first, then wait once)."""
        if self.is_running():
            self.proc.kill()
            self.proc.wait(10)
        if not wait:
            return
        # Wine ends the Windows process a moment after the loader dies.
        try:
            wait_until(lambda: not self.inspect(), 10, what="launcher windows to go")
        except HarnessError:
            pass

    def stderr(self):
        return self.stderr_path.read_bytes() if self.stderr_path and self.stderr_path.exists() else b""


def port_in_use(port):
    with socket.socket() as s:
        return s.connect_ex(("127.0.0.1", port)) == 0
