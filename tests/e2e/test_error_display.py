"""The general error display at the real event boundary: a failure that no
step handles ends the creation steps and shows its own text, with the closing
full stop, in a box with the application title and the error icon; the
program goes on running. Also for a failure of a kind the launcher's own
error types do not cover."""
import re
import shutil

import pytest

from remember_support import REMEMBER_FILE as REMEMBER
from wine_session import wait_until

FILE_AS_OPENED = REMEMBER


def fresh_remember_file(session):
    path = session.host_path(REMEMBER)
    shutil.rmtree(session.host_path(r"C:\ToviraB2B"), ignore_errors=True)
    path.parent.mkdir(parents=True)
    return path


def error_display(run):
    box = run.wait_for_box("Tovira B2b")
    assert box["icon"] == "error"
    assert [b["hwnd"] for b in run.boxes()] == [box["hwnd"]], "one box only"
    return box


def goes_on_running(run, box):
    """After the box, the window is shown, answers and closes with Esc as usual."""
    run.press_ok(box)
    wait_until(lambda: (w := run.main_window()) and w["responding"] and not run.boxes(), 30,
               what="the window to run on")
    run.key("Escape")
    assert run.wait_exit(20) == 0


def test_a_platform_failure_shows_its_own_text_with_the_closing_full_stop(session, service, launcher):
    fresh_remember_file(session).write_bytes(b"held open")
    with session.holding_open(REMEMBER):
        run = launcher.start(clean=False)
        box = error_display(run)
    # The failing call's own words: what, the system's text, the API and its
    # code; the message ends in "]", after "." in the code page, so the
    # display adds the full stop.
    text = box["box_text"]
    assert re.fullmatch(re.escape(f'Cannot open file "{FILE_AS_OPENED}". ') + r"\S.* \[CreateFileW 32\]\.", text), \
        text
    goes_on_running(run, box)


def test_a_failure_of_an_unexpected_kind_still_reaches_the_display(session, service, launcher):
    # A remember-me file larger than a 32-bit program can hold: reading it
    # fails in the standard library (no error type of the launcher), before
    # a byte of it is read.
    path = fresh_remember_file(session)
    with open(path, "wb") as f:
        f.truncate(3 << 30)  # sparse: takes no room on the disk
    try:
        run = launcher.start(clean=False)
        box = error_display(run)
        assert box["box_text"] in ("basic_string::_M_create.", "basic_string::reserve.", "std::bad_alloc."), \
            box["box_text"]
        goes_on_running(run, box)
    finally:
        path.unlink(missing_ok=True)


@pytest.mark.parametrize("how, api", [("class", "RegisterClassExW"), ("create", "CreateWindowExW")])
def test_a_window_that_cannot_be_made_is_reported_and_the_program_ends_non_zero(session, how, api):
    # The launcher's own wiring, run by a host program that takes the form's
    # class name first or refuses the creation of its windows.
    proc = session.start_tool("window_fails.exe", how)
    try:
        box = wait_until(lambda: next((w for w in session.inspect("window_fails.exe")["windows"]
                                       if w["class"] == "#32770"), None), 30, what="the general error display")
        assert (box["caption"], box["icon"]) == ("Tovira B2b", "error")
        text = box["box_text"]
        assert re.fullmatch(r"Cannot make the login window\. .+ \[" + api + r" \d+\]\.", text), text
        ok = next(c for c in box["controls"] if c["class"].lower() == "button")
        session.press(ok["hwnd"])
        assert proc.wait(20) == 1
    finally:
        if proc.poll() is None:
            proc.kill()
