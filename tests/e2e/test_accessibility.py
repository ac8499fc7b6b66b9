"""The login window as a screen reader meets it under Wine: every control's
accessible name and role, read by tests/wine/msaa.exe, an MSAA client in a
process of its own (AccessibleObjectFromWindow on each control)."""
import json

import pytest

from launcher import CAPTION, CONTROL_IDS
from picture_support import painted_places
from wine_session import wait_until

# MSAA roles and states (oleacc.h).
GRAPHIC, STATIC_TEXT, TEXT, PUSH_BUTTON, CHECK_BUTTON, RADIO_BUTTON = 0x28, 0x29, 0x2A, 0x2B, 0x2C, 0x2D
CHECKED, INVISIBLE, FOCUSABLE, PROTECTED = 0x10, 0x8000, 0x100000, 0x20000000

# Control: (name a reader says, role, hidden from readers, focusable). A
# picture has no name: the browser pictures' names are the radio buttons' own.
EXPECTED = {
    "IMAGE1": (None, GRAPHIC, True, False),
    "BTN_GIRIS": ("Giriş", PUSH_BUTTON, False, False),
    "IMAGE2": (None, GRAPHIC, True, False),
    "IMAGE3": (None, GRAPHIC, True, False),
    "HOTSPOTIMAGE2": (None, GRAPHIC, True, False),
    "SLABEL1": ("Kullanıcı Adı", STATIC_TEXT, False, False),
    "SLABEL2": ("Şifre", STATIC_TEXT, False, False),
    "EDIT_KULADI": ("Kullanıcı Adı", TEXT, False, True),
    "EDIT_SIFRE": ("Şifre", TEXT, False, True),
    "CHB_HATIRLA": ("Beni Hatırla", CHECK_BUTTON, False, True),
    "RB_CHROME": ("Google Chrome", RADIO_BUTTON, False, True),
    "RB_MOZILLA": ("Mozilla Firefox", RADIO_BUTTON, False, True),
}


def read(launcher):
    """The reader's view of the login window: window, and control id -> object."""
    out = json.loads(launcher.session.run_tool("msaa.exe", CAPTION).decode("utf-8"))
    return out["window"], {c["id"]: c for c in out["controls"]}


@pytest.fixture
def ready(service, launcher):
    return launcher.start_ready()


def test_every_control_has_the_name_and_role_a_user_sees(ready):
    window, objects = read(ready)
    assert (window["name"], window["class"]) == (CAPTION, "TForm_anamen")
    assert len(objects) == len(EXPECTED)
    seen = {}
    for key in EXPECTED:
        o = objects[CONTROL_IDS[key]]
        seen[key] = (o["name"], o["role"], bool(o["state"] & INVISIBLE), bool(o["state"] & FOCUSABLE))
    assert seen == EXPECTED
    # The pictures and labels are painted by the form: no windows, but
    # children of the form's object, each at its place.
    painted = {key for key in EXPECTED if objects[CONTROL_IDS[key]]["class"] is None}
    assert painted == {"IMAGE1", "IMAGE2", "IMAGE3", "HOTSPOTIMAGE2", "SLABEL1", "SLABEL2"}
    places = painted_places({"client": {"w": 709, "h": 555}}, 96)
    assert {key: objects[CONTROL_IDS[key]]["place"] for key in painted} == places
    # The password box is told as protected, its characters as nothing.
    assert objects[CONTROL_IDS["EDIT_SIFRE"]]["state"] & PROTECTED
    assert not objects[CONTROL_IDS["EDIT_KULADI"]]["state"] & PROTECTED


def checked(objects, key):
    return bool(objects[CONTROL_IDS[key]]["state"] & CHECKED)


def test_checked_states_follow_the_window(ready):
    _, objects = read(ready)
    assert [checked(objects, k) for k in ("RB_CHROME", "RB_MOZILLA", "CHB_HATIRLA")] == [True, False, False]
    ready.click(ready.control(CONTROL_IDS["RB_MOZILLA"]))
    wait_until(lambda: ready.control(CONTROL_IDS["RB_MOZILLA"])["checked"] == 1, 10, what="Mozilla checked")
    _, objects = read(ready)
    assert [checked(objects, k) for k in ("RB_CHROME", "RB_MOZILLA")] == [False, True]
    # Ticking the box needs a user name (else the program unticks it at once).
    ready.type_credentials("ali", "pw")
    ready.click(ready.control(CONTROL_IDS["CHB_HATIRLA"]))
    wait_until(lambda: ready.control(CONTROL_IDS["CHB_HATIRLA"])["checked"] == 1, 10, what="box ticked")
    _, objects = read(ready)
    assert checked(objects, "CHB_HATIRLA")
    # The names do not follow what is typed.
    assert objects[CONTROL_IDS["EDIT_KULADI"]]["name"] == "Kullanıcı Adı"
