"""Small helpers that test modules of every kind share: a free port, a
command run with its output kept, the focused control and the general error
display's box."""
import socket
import subprocess

from known_secrets import CONNECTION_PASSWORD


def free_port():
    """A port of 127.0.0.1 that nothing listens on (bound, then let go)."""
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def run(args, **kw):
    """A command run to its end (two minutes at most), its output as text."""
    return subprocess.run(args, capture_output=True, text=True, timeout=120, **kw)


def run_ok(args, **kw):
    """run(), and it ended 0."""
    done = run(args, **kw)
    assert done.returncode == 0, f"{args[0]}: {done.stderr}"
    return done


def focused_id(run):
    """The id of the launcher's control that has the keyboard focus, None if none has."""
    f = run.focused()
    return f["id"] if f else None


def error_box(run, timeout=30):
    """The general error display: its box with the error icon, no connection
    password in its text."""
    box = run.wait_for_box("Tovira B2b", timeout=timeout)
    assert box["icon"] == "error", box
    assert CONNECTION_PASSWORD not in box["box_text"]
    return box
