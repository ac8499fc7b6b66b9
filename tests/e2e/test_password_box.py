"""What the password box keeps of passwords the user has deleted: its undo
buffer is emptied when the box is cleared and at every try, so Ctrl+Z (or
another program's EM_UNDO) brings no earlier password back; and the box's
buffers are overwritten, so that no copy of a deleted password is left in
the launcher's memory (read from outside, as anyone who can read the
process could)."""
import json

import pytest

from launcher import CONTROL_IDS, EXE_NAME
from signin_support import calls, expect_message, sign_in
from wine_session import wait_until

EDIT_KULADI = CONTROL_IDS["EDIT_KULADI"]
EDIT_SIFRE = CONTROL_IDS["EDIT_SIFRE"]
# A password the user deletes, and the one typed after it; the box's
# buffers kept the deleted one without its first letter (a zero was written
# over that), so both forms are looked for.
DELETED = "Eskisifre2016"
TYPED = "yanlis"
# Longer than the box's first buffers: they grow as it is typed.
LONG = "Uzun" + "parola" * 8 + "2016"


def undo(run):
    run.session.run_tool("readback.exe", "--undo", run.control(EDIT_SIFRE)["hwnd"])


def places_of(run, *texts):
    """Where each text lies in UTF-16 in the launcher's memory: a list of
    places for each text, in the order given."""
    pids = json.loads(run.session.run_tool("readback.exe", "--pid-of", EXE_NAME))
    assert len(pids) == 1, pids
    out = run.session.run_tool("memory_scan.exe", str(pids[0]), input="\n".join(texts).encode("utf-8"), timeout=60)
    return [found["utf16"] for found in json.loads(out)]


def piece_of(password):
    """A piece from the fifth letter on: what a block freed by the box would
    keep of it (its first bytes go to the heap's own links)."""
    return password[4:14]


def box_length(run, n):
    wait_until(lambda: len(run.control(EDIT_SIFRE)["text"]) == n, 10, what=f"{n} characters in the password box")


def test_no_deleted_password_comes_back_by_undo(session, service, backoffice, launcher):
    run = launcher.start_ready()
    run.type_credentials("ali", "gizli")
    # Cleared by the user, key by key.
    run.key(*["BackSpace"] * 5)
    wait_until(lambda: run.text_is(EDIT_SIFRE, ""), 10, what="the box to be empty")
    undo(run)
    assert run.text_is(EDIT_SIFRE, "")

    # Typed over, then a try: the password typed over is gone from the box.
    run.type_text("gizli")
    run.key("shift+Home")
    run.type_text("yanlis")
    wait_until(lambda: run.text_is(EDIT_SIFRE, "yanlis"), 10, what="the new password")
    sign_in(run)
    expect_message(run, "Girişte Hata Oluştu : Şifre hatalı")
    undo(run)
    assert run.text_is(EDIT_SIFRE, "yanlis")
    assert calls(backoffice) == [("ali", "yanlis")]


@pytest.mark.parametrize("password, keys", [
    pytest.param(DELETED, ["shift+Home", "BackSpace"], id="selected-and-deleted"),
    pytest.param(DELETED, ["BackSpace"] * len(DELETED), id="key-by-key"),
    pytest.param(LONG, ["shift+Home", "Delete"], id="long-selected-and-deleted"),
])
def test_a_password_cleared_from_the_box_is_nowhere_in_memory(session, service, launcher, password, keys):
    run = launcher.start_ready()
    run.type_credentials("kullanici42", password)
    box_length(run, len(password))
    run.key(*keys)
    box_length(run, 0)
    deleted, piece, user = places_of(run, password[1:], piece_of(password), "kullanici42")
    assert (deleted, piece) == ([], [])
    # The scan reads the controls' memory: the user name's box holds its text.
    assert user


def test_a_password_typed_over_is_nowhere_in_memory_after_the_try(session, service, backoffice, launcher):
    run = launcher.start_ready()
    run.type_credentials("ali", DELETED)
    box_length(run, len(DELETED))
    run.key("shift+Home")
    run.type_text(TYPED)
    box_length(run, len(TYPED))
    sign_in(run)
    expect_message(run, "Girişte Hata Oluştu : Şifre hatalı")
    deleted, piece, typed = places_of(run, DELETED[1:], piece_of(DELETED), TYPED)
    assert (deleted, piece) == ([], [])
    assert typed, "the box holds the password it shows"
    assert calls(backoffice) == [("ali", TYPED)]
