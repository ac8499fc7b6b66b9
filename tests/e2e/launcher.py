"""The launcher as the tests drive it: the real ToviraB2b.exe started in the
Wine session, driven with real keys and clicks and read back from outside.

A test takes `launcher` (and `service`, so that the startup handshake finds a
healthy configuration web service), calls `launcher.start()` or
`start_ready()`, drives it with `type_text`, `key`, `click`, and reads back
what the running program shows with `inspect()`, `main_window()`,
`control(id)`, `focused()` and `boxes()`/`wait_for_box()`; `press_ok(box)`
closes a message box and `wait_exit()` returns the exit code. All reading
goes through tests/wine/readback.exe, which walks the launcher's windows from
outside the process under the same Wine; nothing asks the program about
itself, and reading writes nothing.
"""
import re
import shutil
import subprocess
import time

from wine_session import LAUNCHER_DIR, ROOT, HarnessError, place_file, wait_until

CAPTION = "Tovira B2b v.5.2"
EXE_NAME = "ToviraB2b.exe"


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


class Launcher:
    """One run of the launcher, copied to C:\\Apps\\Launcher of the session's prefix."""

    def __init__(self, session):
        self.session = session
        self.proc = None
        self.stderr_path = None

    def start(self, extra_files=None, clean=True, exe=None, folder=None, program=None, cwd=None):
        """Starts the exe (`exe`: another build of it, placed under the same
        name). extra_files: {name beside the exe: host source path}. folder:
        the host folder it is placed in (default C:\\Apps\\Launcher's);
        program: the path Wine is given to start it by (default its host
        path, which Wine writes with the drive letter that reaches it);
        cwd: the host folder it starts in (default its own)."""
        s = self.session
        if clean:
            shutil.rmtree(s.host_path(r"C:\ToviraB2B"), ignore_errors=True)
        folder = folder or s.host_path(LAUNCHER_DIR)
        folder.mkdir(parents=True, exist_ok=True)
        place_file(exe or s.exe, folder / EXE_NAME)
        for name, source in (extra_files or {}).items():
            place_file(source, folder / name)
        self.stderr_path = s.logs / f"launcher-{time.monotonic_ns()}.stderr"
        with open(self.stderr_path, "wb") as err:
            self.proc = subprocess.Popen(["wine", program or str(folder / EXE_NAME)], env=s.env,
                                         cwd=str(cwd or folder), stdin=subprocess.DEVNULL,
                                         stdout=subprocess.DEVNULL, stderr=err)
        return self

    def start_ready(self, clean=True, extra_files=None, exe=None, **where):
        """Starts the exe and waits until the first activation's work is done:
        the handshake runs inside it, and the window answers again after it.
        where: start's folder, program and cwd."""
        self.start(extra_files=extra_files, clean=clean, exe=exe, **where)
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
        boxes). The session keeps each message box seen, for the secrets
        check."""
        windows = self.session.inspect(EXE_NAME)["windows"]
        for box in (w for w in windows if w["class"] == "#32770"):
            self.session.saw_box(box)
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
