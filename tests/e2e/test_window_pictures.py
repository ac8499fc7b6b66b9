"""What the login window shows, read from the screen: whole at every start
(no part left in the display's empty colour, every control's place painted,
the texts drawn) and like its committed reference picture in the states a
user meets. See picture_support.py for the tolerance; a failure leaves the
expected, seen and difference pictures in build/test-output/pictures.
scripts/update-references.sh writes the references anew."""
import pytest

from launcher import CAPTION, CONTROL_IDS
from remember_support import FILLER, REMEMBER_FILE as REMEMBER, older_form
from wine_session import wait_until
from picture_support import (assert_looks_like, assert_whole, caret_blink, park_pointer, set_caret_blink,
                             without_window_manager, x_window_of, x_window_visible)

KULADI, SIFRE, HATIRLA = CONTROL_IDS["EDIT_KULADI"], CONTROL_IDS["EDIT_SIFRE"], CONTROL_IDS["CHB_HATIRLA"]
CHROME, MOZILLA, GIRIS = CONTROL_IDS["RB_CHROME"], CONTROL_IDS["RB_MOZILLA"], CONTROL_IDS["BTN_GIRIS"]
NO_USER_NAME = "Lütfen Öncelikle Kullanıcı Adını Belirtiniz"
APPLICATION_TITLE = "Tovira B2b"


@pytest.fixture(scope="module", autouse=True)
def steady_caret(session):
    """The caret shown without blinking while these tests run, so that a
    picture of a focused edit box is the same whenever it is taken."""
    before = caret_blink(session)
    set_caret_blink(session, "-1")
    yield
    set_caret_blink(session, before)


def ready(run):
    wait_until(lambda: (w := run.main_window()) and w["responding"] and not run.boxes(), 30,
               what="the first activation done")
    return run


@pytest.mark.parametrize("value", [96, 120, 144, 192])
def test_the_first_showing_is_whole_at_every_dpi(service, launcher, dpi, value):
    dpi(value)
    park_pointer(launcher.session)
    launcher.start()
    launcher.wait_for_window(CAPTION)
    # Whole as soon as it is shown, before the first activation's work ends.
    assert_whole(launcher, f"first-showing-{value}dpi-at-once", timeout=5)
    wait_until(lambda: launcher.focused() and launcher.focused()["id"] == KULADI, 30, what="focus in the user name")
    assert_looks_like(ready(launcher), f"first-showing-{value}dpi")


@pytest.mark.parametrize("value", [96, 144])
def test_the_first_showing_is_the_same_without_a_window_manager(session, service, launcher, dpi, value):
    dpi(value)
    park_pointer(session)
    with without_window_manager(session):
        launcher.start()
        launcher.wait_for_window(CAPTION)
        assert_whole(launcher, f"first-showing-{value}dpi-no-window-manager-at-once", timeout=5)
        ready(launcher).wait_for_focus(KULADI)
        assert_looks_like(launcher, f"first-showing-{value}dpi")
        launcher.kill()


def remembered_start(session, launcher):
    """A start with a remembered sign-in (the older, plain form of the file)."""
    path = session.host_path(REMEMBER)
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_bytes(older_form(FILLER + "|demo|demo123|") + b"\r\n")
    return ready(launcher.start(clean=False))


def test_a_remembered_sign_in_shows_the_focus_on_the_browser_choice(session, service, launcher):
    run = remembered_start(session, launcher)
    run.wait_for_focus(CHROME)
    # The focus rectangle around the checked browser's label, from the start.
    assert_looks_like(run, "remembered-focus-on-chrome")


def test_text_typed_in_both_boxes(service, launcher):
    run = ready(launcher.start())
    run.type_credentials("demo", "demo123")
    wait_until(lambda: len(run.control(SIFRE)["text"]) == 7, 10, what="the password typed")
    assert_looks_like(run, "typed-both-boxes")


def test_the_focus_rectangle_on_the_remember_box(service, launcher):
    run = ready(launcher.start())
    run.key("Tab", "Tab")
    run.wait_for_focus(HATIRLA)
    assert_looks_like(run, "focus-on-remember-box")


def test_mozilla_chosen(service, launcher):
    run = ready(launcher.start())
    run.click(run.control(MOZILLA))
    wait_until(lambda: run.control(MOZILLA)["checked"] == 1, 10, what="Mozilla checked")
    run.wait_for_focus(MOZILLA)
    assert_looks_like(run, "mozilla-chosen")


def test_a_message_box_over_the_window_and_the_window_after_it(service, launcher):
    run = ready(launcher.start())
    run.click(run.control(GIRIS))
    box = run.wait_for_box("Tovira B2b")
    assert box["box_text"] == NO_USER_NAME
    # The box covers the middle of the window: only the reference speaks here.
    assert_looks_like(run, "message-box-over", whole=False)
    run.press_ok(box)
    run.wait_for_focus(KULADI)
    assert_looks_like(run, "after-message-box")


def test_after_another_window_passed_over_it(session, service, launcher):
    run = ready(launcher.start())
    other = session.start_tool("show_box.exe", "none", "Another window", "Other")
    try:
        box = wait_until(lambda: next((w for w in session.inspect()["windows"] if w["caption"] == "Other"), None),
                         30, what="the other window")
        # Across the window and away again, as a window dragged over it.
        xid = x_window_of(session, "Other")
        form = run.main_window()["rect"]
        for x, y in ((form["x"], form["y"]), (form["x"] + form["w"] // 2, form["y"] + form["h"] // 2),
                     (form["x"] + 20, form["y"] + form["h"] - 120)):
            session.xdotool("windowmove", "--sync", xid, str(x), str(y))
        session.press(next(c for c in box["controls"] if c["class"].lower() == "button")["hwnd"])
        assert other.wait(30) == 0
    finally:
        if other.poll() is None:
            other.kill()
    # The user clicks into the window again.
    run.click(run.control(KULADI))
    run.wait_for_focus(KULADI)
    assert_looks_like(run, "after-another-window")


def test_after_minimise_and_restore_through_the_window_manager(session, service, launcher):
    run = ready(launcher.start())
    run.type_text("demo")
    wait_until(lambda: run.control(KULADI)["text"] == "demo", 10, what="the user name typed")
    form = x_window_of(session, CAPTION)
    session.xdotool("windowminimize", "--sync", form)
    wait_until(lambda: not x_window_visible(session, form), 10, what="the window minimised")
    # Back through the task bar button: the application window carries it.
    session.xdotool("windowactivate", x_window_of(session, APPLICATION_TITLE, visible=False))
    wait_until(lambda: x_window_visible(session, form), 10, what="the window restored")
    run.wait_for_focus(KULADI)
    assert_looks_like(run, "after-minimise-and-restore")


def test_after_a_resize(session, service, launcher):
    run = ready(launcher.start())
    w = run.main_window()
    rect = w["rect"]
    session.run_tool("readback.exe", "--resize", w["hwnd"], str(rect["w"] + 120), str(rect["h"] + 90))
    wait_until(lambda: run.main_window()["client"]["w"] == 709 + 120, 10, what="the new size")
    # Beyond the background picture the button face shows; every control stays.
    assert_looks_like(run, "after-resize")
