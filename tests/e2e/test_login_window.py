"""The login window under Wine, read back from outside the running program."""
import pytest

from launcher import CAPTION
from wine_session import wait_until

BTN_GIRIS = 102
KULADI, SIFRE, HATIRLA, CHROME, MOZILLA = range(108, 113)

# The controls with windows, id: (class, left, top, width, height, text) at
# 96 dpi; bottom of the stacking order first. The pictures and labels (ids
# 101 and 103 to 107) are painted by the form below them and have no window:
# test_accessibility.py finds each at its place among the form's accessible
# children.
CONTROLS = {
    BTN_GIRIS: ("TsSpeedButton", 184, 440, 345, 38, "Giriş"),
    KULADI: ("Edit", 296, 318, 233, 31, ""),
    SIFRE: ("Edit", 296, 352, 233, 31, ""),
    HATIRLA: ("Button", 296, 400, 115, 17, "Beni Hatırla"),
    CHROME: ("Button", 216, 80, 15, 17, "Google Chrome"),
    MOZILLA: ("Button", 352, 80, 15, 17, "Mozilla Firefox"),
}
WS_TABSTOP = 0x00010000
WS_MAXIMIZEBOX, WS_MINIMIZEBOX, WS_THICKFRAME, WS_SYSMENU = 0x00010000, 0x00020000, 0x00040000, 0x00080000


@pytest.fixture
def login(service, launcher):
    """A started launcher whose window is shown and whose first activation is done."""
    launcher.start()
    launcher.wait_for_window(CAPTION)
    # The startup handshake runs in the first activation; wait until it has answered.
    wait_until(lambda: (w := launcher.main_window()) and w["responding"], 30, what="first activation done")
    launcher.wait_for_focus(KULADI)
    return launcher


def test_window_and_controls_at_96_dpi(login):
    w = login.main_window()
    assert w["class"] == "TForm_anamen"
    assert (w["client"]["w"], w["client"]["h"]) == (709, 555)
    style = w["style"]
    assert style & WS_THICKFRAME and style & WS_SYSMENU and style & WS_MINIMIZEBOX
    assert not style & WS_MAXIMIZEBOX
    by_id = {c["id"]: c for c in w["controls"]}
    for cid, (cls, x, y, width, height, text) in CONTROLS.items():
        c = by_id[cid]
        assert (c["class"], c["rect"], c["text"]) == (cls, {"x": x, "y": y, "w": width, "h": height}, text), cid
        assert c["visible"]
    # The stacking order: inspect lists the topmost first.
    assert [c["id"] for c in w["controls"]] == list(reversed(CONTROLS))
    assert by_id[SIFRE]["password_char"] == "?"
    assert by_id[KULADI]["password_char"] == ""
    assert by_id[CHROME]["checked"] == 1 and by_id[MOZILLA]["checked"] == 0
    assert by_id[HATIRLA]["checked"] == 0
    tab_stops = {c["id"] for c in w["controls"] if c["tabstop"]}
    assert tab_stops == {KULADI, SIFRE, HATIRLA, CHROME}
    # Font handles are not readable across processes under Wine; when they are, check the heights.
    if "font" in by_id[KULADI]:
        assert by_id[KULADI]["font"]["height"] == -16 and by_id[HATIRLA]["font"]["height"] == -13
    login.screenshot("login-96dpi")


def test_password_box_shows_a_question_mark_per_character(login):
    login.key("Tab")
    login.wait_for_focus(SIFRE)
    login.type_text("gizli")
    wait_until(lambda: len(login.control(SIFRE)["text"]) == 5, 10, what="five characters typed")
    login.screenshot("login-password")


def keep_typing_check(login, control_id, text):
    wait_until(lambda: login.control(control_id)["text"] == text, 10, what=f"text {text!r}")


def test_enter_moves_along_the_tab_order_and_never_reaches_a_control(login):
    login.type_text("ali")
    keep_typing_check(login, KULADI, "ali")
    login.key("Return")
    login.wait_for_focus(SIFRE)
    login.type_text("pw")
    login.key("Return")
    login.wait_for_focus(HATIRLA)
    login.key("Return")
    login.wait_for_focus(CHROME)
    # No sign-in from the fields, no toggle of the box, no Enter inside the texts.
    assert login.control(HATIRLA)["checked"] == 0
    assert login.control(KULADI)["text"] == "ali"
    assert len(login.control(SIFRE)["text"]) == 2
    assert login.is_running() and not login.boxes()


NO_USER_NAME = "Lütfen Öncelikle Kullanıcı Adını Belirtiniz"
# Enter on either browser choice presses the sign-in button, whatever
# modifier is held: the handlers look at the key alone, and the window
# previews the system keys too (Alt+Enter comes as one). With empty fields
# the sign-in answers that the user name is missing.
ENTER_ON_A_CHOICE = [(MOZILLA, "Return"), (CHROME, "ctrl+Return"), (MOZILLA, "ctrl+Return"),
                     (CHROME, "alt+Return"), (MOZILLA, "alt+Return")]


def test_enter_on_either_browser_choice_signs_in_with_any_modifier(login):
    for choice, keys in ENTER_ON_A_CHOICE:
        login.click(login.control(choice))
        login.wait_for_focus(choice)
        login.key(keys)
        try:
            box = login.wait_for_box(timeout=10)
        except AssertionError:
            raise AssertionError(f"{keys} on control {choice} did not sign in") from None
        assert (box["box_text"], len(login.boxes())) == (NO_USER_NAME, 1), (choice, keys)
        login.press_ok(box)
    assert login.is_running()


def test_tab_from_the_checked_browser_skips_the_unchecked_one(login):
    for expected in (SIFRE, HATIRLA, CHROME, KULADI):
        login.key("Tab")
        login.wait_for_focus(expected)
    login.key("shift+Tab")
    login.wait_for_focus(CHROME)


def test_the_other_browser_becomes_the_only_tab_stop_when_checked(login):
    login.click(login.control(MOZILLA))
    wait_until(lambda: login.control(MOZILLA)["checked"] == 1, 10, what="Mozilla checked")
    assert login.control(CHROME)["checked"] == 0
    assert login.control(MOZILLA)["tabstop"] and not login.control(CHROME)["tabstop"]
    login.key("Tab")
    login.wait_for_focus(KULADI)
    login.key("shift+Tab")
    login.wait_for_focus(MOZILLA)


@pytest.mark.parametrize("tabs, where", [(0, KULADI), (1, SIFRE), (2, HATIRLA), (3, CHROME)],
                         ids=["user-name", "password", "remember-box", "browser-choice"])
def test_escape_closes_from_every_kind_of_control(login, tabs, where):
    for _ in range(tabs):
        login.key("Tab")
    login.wait_for_focus(where)
    login.key("Escape")
    assert login.wait_exit(20) == 0


def test_sign_in_button_never_takes_the_focus(login):
    login.key("Tab")
    login.wait_for_focus(SIFRE)
    # A click on the button does not move the focus (whatever the sign-in says).
    login.click(login.control(BTN_GIRIS))
    box = login.wait_for_box(timeout=20)
    login.press_ok(box)
    login.wait_for_focus(SIFRE)


def test_a_message_box_leaves_the_focus_and_does_not_rerun_the_first_activation(login, service):
    login.key("Tab", "Tab")
    login.wait_for_focus(HATIRLA)
    handshakes = len(service.requests_for("connection"))
    # Sign-in with empty fields answers with a box of the program and goes on.
    login.click(login.control(BTN_GIRIS))
    box = login.wait_for_box(timeout=20)
    login.press_ok(box)
    login.wait_for_focus(HATIRLA)
    assert len(service.requests_for("connection")) == handshakes
    assert len(service.requests_for("version")) == 1
    assert login.is_running()


def test_screenshot_at_144_dpi(service, launcher, dpi):
    dpi(144)
    launcher.start()
    w = launcher.wait_for_window(CAPTION)
    wait_until(lambda: (w := launcher.main_window()) and w["responding"], 30, what="first activation done")
    w = launcher.main_window()
    assert (w["client"]["w"], w["client"]["h"]) == (1064, 833)  # 709 x 555 at 150 %
    kuladi = launcher.control(KULADI)
    assert kuladi["rect"] == {"x": 444, "y": 477, "w": 350, "h": 47}
    launcher.screenshot("login-144dpi")


def test_space_on_the_check_box_runs_its_click_handler_once(login):
    # With no user name the handler answers with the plain message and unticks the box.
    login.key("Tab", "Tab")
    login.wait_for_focus(HATIRLA)
    login.key("space")
    box = login.wait_for_box(timeout=20)
    assert (box["caption"], box["box_text"], box["icon"]) == \
        ("Tovira B2b", "Lütfen Öncelikle Kullanıcı Adını Belirtiniz", "none")
    assert len(login.boxes()) == 1
    login.press_ok(box)
    login.wait_for_focus(HATIRLA)
    assert login.control(HATIRLA)["checked"] == 0
    assert not login.boxes()
