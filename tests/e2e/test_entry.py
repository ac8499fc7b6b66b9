"""The program entry under Wine: one copy only, read back from the real windows."""
import subprocess

import pytest

from config_service import Reply
from launcher import CAPTION, CONTROL_IDS
from wine_session import wait_until

REFUSAL = "Program Zaten Çalışıyor. Tekrar Açmanıza İzin Verilmiyor."
NO_USER_NAME = "Lütfen Öncelikle Kullanıcı Adını Belirtiniz"


def test_the_exe_is_a_32_bit_gui_program(session):
    out = subprocess.run(["file", "-b", str(session.exe)], stdout=subprocess.PIPE, check=True).stdout.decode()
    assert out.startswith("PE32 executable (GUI) Intel 80386"), out


def test_second_copy_is_refused_while_the_first_runs_on(service, launcher):
    first = launcher.start()
    first.wait_for_window(CAPTION)

    second = launcher.new().start(clean=False)
    box = second.wait_for_box("Dikkat..!!")
    assert box["box_text"] == REFUSAL
    assert box["icon"] == "warning"
    assert [b["caption"] for b in second.boxes()] == ["Dikkat..!!"]
    # The refused copy creates no window: one login window in all.
    logins = [w for w in first.inspect() if w["caption"] == CAPTION]
    assert len(logins) == 1

    second.press_ok(box)
    assert second.wait_exit(20) == 0
    assert first.is_running()
    assert first.main_window() is not None

    first.key("Escape")
    assert first.wait_exit(20) == 0


def test_a_new_copy_starts_once_the_first_has_ended(service, launcher):
    first = launcher.start()
    first.wait_for_window(CAPTION)
    first.key("Escape")
    assert first.wait_exit(20) == 0

    again = launcher.new().start(clean=False)
    again.wait_for_window(CAPTION)
    assert not again.boxes()


def test_an_event_named_like_the_mutex_does_not_stop_the_launcher(session, service, launcher):
    stop = session.host_path(r"C:\Tools\hold_event.stop")
    stop.unlink(missing_ok=True)
    holder = session.start_tool("hold_event.exe", "Olvandir", r"C:\Tools\hold_event.stop")
    try:
        assert holder.stdout.readline().strip() == b"ready"
        run = launcher.start()
        run.wait_for_window(CAPTION)
        assert not run.boxes()
        assert holder.poll() is None  # the event was held all along
    finally:
        stop.touch()
        holder.wait(30)


def test_second_copy_is_refused_while_the_first_shows_a_message(service, launcher):
    first = launcher.start_ready()
    first.click(first.control(CONTROL_IDS["BTN_GIRIS"]))
    message = first.wait_for_box("Tovira B2b")
    assert message["box_text"] == NO_USER_NAME

    second = launcher.new().start(clean=False)
    box = second.wait_for_box("Dikkat..!!")
    assert box["box_text"] == REFUSAL
    second.press_ok(box)
    assert second.wait_exit(20) == 0

    # The first copy's message is still up, and after it the window goes on.
    assert [(b["hwnd"], b["box_text"]) for b in first.boxes()] == [(message["hwnd"], NO_USER_NAME)]
    first.press_ok(message)
    wait_until(lambda: (w := first.main_window()) and w["responding"], 10, what="the first window to answer")
    first.key("Escape")
    assert first.wait_exit(20) == 0


def test_second_copy_is_refused_while_the_first_waits_on_a_silent_service(service, launcher):
    service.replies["version"] = Reply(hang=True)
    service.replies["connection"] = Reply(hang=True)
    first = launcher.start()
    pid = first.wait_for_window(CAPTION)["pid"]
    wait_until(lambda: service.requests_for("version"), 20, what="the first copy's request")
    # Blocked in its requests: read while they last (two limits), before a
    # slow start of the second copy can outlast them.
    assert not first.main_window()["responding"]

    second = launcher.new().start(clean=False)
    box = second.wait_for_box("Dikkat..!!")
    assert box["box_text"] == REFUSAL
    # The first copy runs on, with no box of its own.
    assert not [b for b in first.boxes() if b["pid"] == pid] and first.is_running()
    second.press_ok(box)
    assert second.wait_exit(20) == 0

    # The first copy's own road goes on to its end: the time limits, its warning.
    warning = first.wait_for_box("Dikkat...!!!", timeout=40)
    assert warning["box_text"] == "İnternet Bağlantı Hatası.1"
    first.press_ok(warning)
    assert first.wait_exit(20) == 0


# The launcher's own handler of an exception nothing caught (tests/wine/uncaught.exe
# is linked with it): the runtime's lines on the standard error, the type as the
# compiler names it, then abort's exit code.
@pytest.mark.parametrize("throws, lines", [
    ("error", ["terminate called after throwing an instance of 'St13runtime_error'",
               "  what():  the reason of the error"]),
    ("number", ["terminate called after throwing an instance of 'i'"]),
    ("none", ["terminate called without an active exception"]),
])
def test_an_exception_nothing_caught_is_told_and_aborts(session, throws, lines):
    done = subprocess.run(["wine", str(session.host_path(r"C:\Tools") / "uncaught.exe"), throws], env=session.env,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=60)
    told = [line for line in done.stderr.decode(errors="replace").splitlines()
            if line.startswith(("terminate", "  what"))]
    assert told == lines
    assert done.returncode == 3
