"""The login window's frame under Wine, read back from outside the running
program: the task bar button, the place on the screen, closing, resizing, the
keys that modifiers must not change and the edit boxes' length."""
import subprocess

import pytest
from PIL import Image

from launcher import CAPTION, CONTROL_IDS, EXE_NAME
from remember_support import REMEMBER_FILE as REMEMBER
from wine_session import wait_until

KULADI, SIFRE, HATIRLA = CONTROL_IDS["EDIT_KULADI"], CONTROL_IDS["EDIT_SIFRE"], CONTROL_IDS["CHB_HATIRLA"]
IMAGE1 = CONTROL_IDS["IMAGE1"]
WS_EX_TOOLWINDOW, WS_EX_APPWINDOW = 0x00000080, 0x00040000
NO_USER_NAME = "Lütfen Öncelikle Kullanıcı Adını Belirtiniz"


@pytest.fixture
def login(service, launcher):
    return launcher.start_ready()


def task_bar_buttons(run):
    """Windows' rule for task bar buttons: visible top-level windows that are
    unowned and no tool windows, or that are marked as app windows."""
    return [w for w in run.inspect()
            if w["visible"] and ((w["owner"] == "0x0" and not w["exstyle"] & WS_EX_TOOLWINDOW)
                                 or w["exstyle"] & WS_EX_APPWINDOW)]


def test_one_task_bar_button_with_the_application_title(login):
    (button,) = task_bar_buttons(login)
    assert button["caption"] == "Tovira B2b"
    form = login.main_window()
    assert form["caption"] == CAPTION, "the caption stays as it is"
    assert form["owner"] == button["hwnd"], "the application window owns the form"
    assert form["foreground"] and not button["foreground"]
    # A box of the program adds no button of its own.
    login.click(login.control(CONTROL_IDS["BTN_GIRIS"]))
    box = login.wait_for_box("Tovira B2b")
    assert box["box_text"] == NO_USER_NAME
    assert [b["caption"] for b in task_bar_buttons(login)] == ["Tovira B2b"]
    login.press_ok(box)


def test_the_window_is_centred_on_the_screen_not_the_work_area(session, service, launcher):
    # A work area that covers the top of the screen only, as a panel at the
    # bottom would leave it; the window still centres on the whole screen.
    subprocess.run(["xprop", "-root", "-f", "_NET_WORKAREA", "32c", "-set", "_NET_WORKAREA", "0, 0, 1600, 700"],
                   env=session.env, check=True, timeout=30)
    try:
        run = launcher.start_ready()
        screen = session.inspect(EXE_NAME)["screen"]
        rect = run.main_window()["rect"]
        assert (rect["x"], rect["y"]) == ((screen["w"] - rect["w"]) // 2, (screen["h"] - rect["h"]) // 2), rect
    finally:
        subprocess.run(["xprop", "-root", "-remove", "_NET_WORKAREA"], env=session.env, timeout=30)


def remembered(session):
    path = session.host_path(REMEMBER)
    return path.read_bytes() if path.is_file() else None


def close_box(run):
    run.session.run_tool("readback.exe", "--close", run.main_window()["hwnd"])


def alt_f4(run):
    run.key("alt+F4")


@pytest.mark.parametrize("close", [close_box, alt_f4], ids=["close-box", "alt-f4"])
def test_closing_ends_at_once_and_stores_nothing(session, service, launcher, close):
    run = launcher.start_ready()
    run.type_credentials("ali", "gizli")
    close(run)
    # A box would hold the program open: ending with 0 means none came up.
    assert run.wait_exit(20) == 0
    assert remembered(session) is None, "nothing stored for an unticked box"

    # With the box ticked, what is typed afterwards is not stored at the close.
    run = launcher.new().start_ready()
    run.type_credentials("veli", "eski")
    run.click(run.control(HATIRLA))
    stored = wait_until(lambda: remembered(session), 10, what="the ticked box to store")
    run.click(run.control(KULADI))
    run.type_text("yeni")
    wait_until(lambda: run.control(KULADI)["text"] == "veliyeni", 10, what="the new text")
    close(run)
    assert run.wait_exit(20) == 0
    assert remembered(session) == stored


@pytest.mark.parametrize("keys", ["shift+Escape", "ctrl+Escape"])
def test_escape_closes_with_shift_or_ctrl_held(login, keys):
    login.key(keys)
    assert login.wait_exit(20) == 0


def test_shift_enter_moves_forwards_like_enter(login):
    login.type_text("ali")
    wait_until(lambda: login.control(KULADI)["text"] == "ali", 10, what="the user name")
    login.key("shift+Return")
    login.wait_for_focus(SIFRE)
    login.key("shift+Return")
    login.wait_for_focus(HATIRLA)
    assert login.control(KULADI)["text"] == "ali" and login.control(SIFRE)["text"] == ""
    assert login.control(HATIRLA)["checked"] == 0
    assert login.is_running() and not login.boxes()


def test_the_edit_boxes_take_more_than_the_controls_default_limit(login):
    for control_id in (KULADI, SIFRE):
        control = login.control(control_id)
        assert control["limit"] > 40000, control["limit"]
        login.session.run_tool("readback.exe", "--paste", control["hwnd"], "40000")
        wait_until(lambda: len(login.control(control_id)["text"]) == 40000, 20, what="the pasted text whole")


def pixel(shot, window, x, y):
    """The colour at client point (x, y) of the window, as #RRGGBB."""
    o = window["client_origin"]
    r, g, b = shot.getpixel((o["x"] + x, o["y"] + y))
    return f"#{r:02X}{g:02X}{b:02X}"


def test_resizing_moves_no_control_and_only_the_background_follows(session, login):
    before = login.main_window()
    places = {c["id"]: c["rect"] for c in before["controls"]}
    rect = before["rect"]
    session.run_tool("readback.exe", "--resize", before["hwnd"], str(rect["w"] + 120), str(rect["h"] + 90))
    after = wait_until(lambda: (w := login.main_window()) and w["client"]["w"] == 709 + 120 and w, 30,
                       what="the new size")
    assert (after["client"]["w"], after["client"]["h"]) == (709 + 120, 555 + 90)
    for c in after["controls"]:
        if c["id"] == IMAGE1:
            assert c["rect"] == {"x": 0, "y": 0, "w": 709 + 120, "h": 555 + 90}
        else:
            assert c["rect"] == places[c["id"]], c["id"]
    # The picture keeps its own size (705 x 560) at the top left; beyond it
    # the button face shows.
    face = session.inspect(EXE_NAME)["button_face"]

    def shown():
        shot = Image.open(session.screenshot("resized")).convert("RGB")
        return [pixel(shot, after, x, y) for x, y in ((760, 100), (100, 600), (800, 620), (10, 10), (700, 550))]

    colours = wait_until(lambda: (c := shown())[:3] == [face] * 3 and c, 10, what="the button face beyond")
    assert face not in colours[3:], "the background picture still fills its own size"
