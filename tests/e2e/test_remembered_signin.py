"""The data folder and the remembered sign-in under Wine, read back from the
real windows and the real files of the prefix."""
import contextlib
import os
import re
import shutil

import pytest

from launcher import CONTROL_IDS
from helpers import focused_id
from remember_support import DATA_DIR, FILLER, REMEMBER_FILE as FILE, fresh_data_dir, older_form
from signin_support import PORTAL, expected_argv, sign_in
from undeletable_support import WAYS, undeletable
from wine_session import wait_until

# The platform's messages carry the name as opened: as Windows writes it.
FILE_AS_OPENED = FILE
STAGING = FILE + ".new"
STAGING_AS_OPENED = FILE_AS_OPENED + ".new"
NO_USER_NAME = "Lütfen Öncelikle Kullanıcı Adını Belirtiniz"
NO_PASSWORD = "Lütfen Öncelikle Şifreyi Belirtiniz"


EDIT_KULADI = CONTROL_IDS["EDIT_KULADI"]
EDIT_SIFRE = CONTROL_IDS["EDIT_SIFRE"]
CHB_HATIRLA = CONTROL_IDS["CHB_HATIRLA"]
RB_CHROME = CONTROL_IDS["RB_CHROME"]


def is_filler(text):
    """The first 12 characters of "<number> - <four letters> - <number>"."""
    m = re.match(r"(0|[1-9][0-9]{0,5}) - ", text)
    if len(text) != 12 or "|" in text or not m:
        return False
    rest = text[m.end():]
    letters, tail = rest[:4], rest[4:]
    return re.fullmatch(r"[A-Z]*", letters) is not None and re.fullmatch(r"( - [0-9]*| -| )?", tail) is not None


def control_at(run, control_id):
    return run.control(control_id)


def text_of(run, control_id):
    return control_at(run, control_id)["text"]


def ticked(run):
    return control_at(run, CHB_HATIRLA)["checked"] == 1


def data_dir(session):
    return session.host_path(DATA_DIR)


def remember_file(session):
    return session.host_path(FILE)


def unprotect(session):
    out = session.run_tool("unprotect.exe", FILE)
    assert out, "the file could not be unprotected by this user"
    return out.decode("cp1254")


def expect_file_failure(box, what, name=FILE_AS_OPENED):
    """The general error display with the platform's words about the file that failed."""
    assert box["caption"] == "Tovira B2b"
    assert box["icon"] == "error"
    text = box["box_text"]
    head = f'Cannot {what} file "{name}". '
    assert text.startswith(head), text
    assert len(text) > len(head) + 5, "no platform text"


def tick(run):
    run.click(control_at(run, CHB_HATIRLA))
    wait_until(lambda: ticked(run), 10, what="the box to be ticked")


def untick(run):
    run.click(control_at(run, CHB_HATIRLA))
    wait_until(lambda: not ticked(run), 10, what="the box to be unticked")


def test_ticking_stores_a_protected_record_that_the_next_start_restores(session, service, launcher):
    run = launcher.start_ready()
    assert data_dir(session).is_dir()
    assert text_of(run, EDIT_KULADI) == "" and text_of(run, EDIT_SIFRE) == ""
    assert not ticked(run)
    assert focused_id(run) == EDIT_KULADI

    run.type_credentials("ali", "sifre")
    tick(run)
    wait_until(lambda: remember_file(session).is_file(), 10, what="the remember-me file")
    content = remember_file(session).read_bytes()
    assert b"ali|sifre" not in content and older_form("|ali|sifre|") not in content
    assert not content.endswith(b"\r\n")
    record = unprotect(session)
    assert len(record) == 12 + len("|ali|sifre|")
    assert is_filler(record[:12]), record[:12]
    assert record[12:] == "|ali|sifre|"
    assert not run.boxes()
    run.key("Escape")
    assert run.wait_exit(20) == 0

    again = launcher.new().start_ready(clean=False)
    assert text_of(again, EDIT_KULADI) == "ali"
    assert again.text_is(EDIT_SIFRE, "sifre")
    assert ticked(again)
    again.wait_for_focus(RB_CHROME)
    assert remember_file(session).read_bytes() == content  # loading writes nothing

    untick(again)
    wait_until(lambda: not remember_file(session).exists(), 10, what="the file to go")
    assert not again.boxes()


@pytest.mark.parametrize("user, password, message", [
    ("", "sifre", NO_USER_NAME),
    ("", "", NO_USER_NAME),
    ("ali", "", NO_PASSWORD),
], ids=["empty-user-name", "both-empty", "empty-password"])
def test_ticking_with_an_empty_box_shows_the_message_unticks_and_deletes(session, service, launcher, user, password,
                                                                          message):
    run = launcher.start_ready()
    run.type_credentials(user, password)
    # A file that another start left: the handler's second run removes it.
    remember_file(session).write_bytes(b"left over")
    run.click(control_at(run, CHB_HATIRLA))
    box = run.wait_for_box()
    assert box["caption"] == "Tovira B2b"
    assert box["box_text"] == message
    assert box["icon"] == "none"
    assert remember_file(session).exists()  # nothing happens before OK
    run.press_ok(box)
    wait_until(lambda: not ticked(run), 10, what="the box to be unticked")
    wait_until(lambda: not remember_file(session).exists(), 10, what="the file to go")
    assert not run.boxes()


def test_the_box_takes_the_keyboard_and_enter_closes_it_without_reaching_the_window(session, service, launcher):
    """As on a desk with a window manager: the message box is the active
    window, so Enter typed wherever the keyboard is closes it, and nothing
    of that key reaches the login window below."""
    run = launcher.start_ready()
    run.type_credentials("ali", "")
    run.click(control_at(run, CHB_HATIRLA))
    box = run.wait_for_box()
    assert box["box_text"] == NO_PASSWORD
    wait_until(lambda: any(b["foreground"] for b in run.boxes()), 10, what="the box to be the active window")
    # The pointer away from every window, and no focus given: the key goes
    # to whatever has the keyboard.
    session.xdotool("mousemove", "1590", "1190")
    session.xdotool("key", "Return")
    wait_until(lambda: not run.boxes(), 10, what="Enter to close the box")
    wait_until(lambda: not ticked(run), 10, what="the box to be unticked")
    assert (text_of(run, EDIT_KULADI), text_of(run, EDIT_SIFRE)) == ("ali", "")
    assert focused_id(run) == CHB_HATIRLA, "the Enter went on to the window"


def test_a_user_name_of_blanks_only_is_stored_as_typed(session, service, launcher):
    run = launcher.start_ready()
    run.type_credentials("   ", "sifre")
    tick(run)
    wait_until(lambda: remember_file(session).is_file(), 10, what="the remember-me file")
    assert unprotect(session)[12:] == "|   |sifre|"
    assert not run.boxes()


# The scramble key's high byte is "p": in the older form p, z and } become a
# zero byte, LF and CR, so the records avoid them.
def _older_cases():
    crlf = b"\r\n"
    user254, user255 = "k" * 254, "k" * 255
    return [
        ("cr-lf", older_form(FILLER + "|ali|sifre|") + crlf, "ali", "sifre"),
        ("lone-cr", older_form(FILLER + "|al") + b"\r" + older_form("i|sifre|") + crlf,
         "al" + older_form("\r\n").decode("cp1254") + "i", "sifre"),
        ("lone-lf", older_form(FILLER + "|ali|sif") + b"\n" + older_form("re|") + crlf,
         "ali", "sif" + older_form("\r\n").decode("cp1254") + "re"),
        ("zero-byte", older_form(FILLER + "|ali|sif") + b"\0" + older_form("re|") + crlf, "ali", ""),
        ("empty-file", b"", "", ""),
        ("only-filler", older_form(FILLER + "|") + crlf, "", ""),
        ("bar-in-user-name", older_form(FILLER + "|a|li|sifre|") + crlf, "a", "li"),
        ("bar-in-password", older_form(FILLER + "|ali|si|fre|") + crlf, "ali", "si"),
        ("user-name-254", older_form(FILLER + "|" + user254 + "|s|") + crlf, user254, ""),
        ("user-name-255", older_form(FILLER + "|" + user255 + "|s|") + crlf, "", ""),
        ("together-253", older_form(FILLER + "|" + "k" * 200 + "|" + "s" * 53 + "|") + crlf, "k" * 200, "s" * 53),
        ("together-254", older_form(FILLER + "|" + "k" * 200 + "|" + "s" * 54 + "|") + crlf, "k" * 200, ""),
    ]


@pytest.mark.parametrize("content, user, password", [c[1:] for c in _older_cases()],
                         ids=[c[0] for c in _older_cases()])
def test_an_older_form_file_is_read_and_left_alone(session, service, launcher, content, user, password):
    fresh_data_dir(session)
    remember_file(session).write_bytes(content)
    before = remember_file(session).stat().st_mtime_ns
    run = launcher.start_ready(clean=False)
    assert text_of(run, EDIT_KULADI) == user
    assert run.text_is(EDIT_SIFRE, password)
    assert ticked(run)
    assert not run.boxes()
    assert remember_file(session).read_bytes() == content
    assert remember_file(session).stat().st_mtime_ns == before


def test_another_users_protected_file_restores_nothing_and_ticks_the_box(session, service, launcher):
    fresh_data_dir(session)
    assert session.run_tool("protect_other.exe", FILE, FILLER + "|veli|baskasi|") == b""
    content = remember_file(session).read_bytes()
    run = launcher.start_ready(clean=False)
    assert text_of(run, EDIT_KULADI) == ""
    assert text_of(run, EDIT_SIFRE) == ""
    assert ticked(run)
    assert not run.boxes()
    assert remember_file(session).read_bytes() == content


def test_a_folder_named_like_the_file_counts_as_no_file(session, service, launcher):
    fresh_data_dir(session)
    remember_file(session).mkdir()
    run = launcher.start_ready(clean=False)
    assert not ticked(run)
    assert text_of(run, EDIT_KULADI) == ""
    assert not run.boxes()


def test_a_file_that_cannot_be_opened_reaches_the_general_error_display(session, service, launcher):
    fresh_data_dir(session)
    remember_file(session).write_bytes(older_form(FILLER + "|ali|sifre|") + b"\r\n")
    with session.holding_open(FILE):
        launcher.start(clean=False)
        box = launcher.wait_for_box()
        expect_file_failure(box, "open")
        launcher.press_ok(box)
        wait_until(launcher.main_window, 30, what="the login window")
        wait_until(lambda: not launcher.boxes(), 30, what="the window to be ready")
        assert text_of(launcher, EDIT_KULADI) == ""
        assert not ticked(launcher)


def test_a_data_folder_that_cannot_be_created_fails_only_when_saving(session, service, launcher):
    shutil.rmtree(session.host_path(r"C:\ToviraB2B"), ignore_errors=True)
    session.host_path(r"C:\ToviraB2B").write_bytes(b"in the way")
    try:
        run = launcher.start_ready(clean=False)
        assert not run.boxes()
        run.type_credentials("ali", "sifre")
        run.click(control_at(run, CHB_HATIRLA))
        box = run.wait_for_box()
        assert box["caption"] == "Tovira B2b"
        assert box["icon"] == "error"
        assert box["box_text"].startswith(f'Cannot create file "{STAGING_AS_OPENED}". '), box["box_text"]
        assert "sifre" not in box["box_text"]
        run.press_ok(box)
        assert ticked(run)
    finally:
        session.host_path(r"C:\ToviraB2B").unlink(missing_ok=True)


def staging_file(session):
    return session.host_path(STAGING)


@pytest.mark.parametrize("how", WAYS)
def test_a_failed_forget_at_sign_in_is_shown_once_and_the_answer_is_acted_upon(session, service, backoffice,
                                                                               launcher, browsers, how):
    browsers.place("chrome", 1)
    run = launcher.start_ready()
    run.type_credentials("ali", "gizli")
    # Kept by another start; this one, with the box clear, cannot delete it.
    remember_file(session).write_bytes(b"kept by another start")
    with undeletable(session, FILE, how):
        sign_in(run)
        box = run.wait_for_box()
        expect_file_failure(box, "delete")
        assert not ticked(run), "the box stays as the user set it"
        run.press_ok(box)
        assert run.wait_exit(30) == 0, "the accepted answer is acted upon"
    record = wait_until(lambda: browsers.record("chrome", 1), 20, what="the browser's record")
    assert record["argv"][1:] == expected_argv("chrome", PORTAL + "S-ALI-1")
    assert remember_file(session).read_bytes() == b"kept by another start", "nothing stored unasked"


@contextlib.contextmanager
def locked(session, how):
    """The remember-me file that can be neither replaced nor deleted, or a
    folder in the staging file's place."""
    if how == "staging folder":
        staging_file(session).mkdir()
        try:
            yield
        finally:
            staging_file(session).rmdir()
    else:
        with undeletable(session, FILE, how):
            yield


# What the ticked save meets: the file that failed, named.
SAVE_FAILURES = {
    "locked file": ("replace", FILE_AS_OPENED),
    "read-only folder": ("create", STAGING_AS_OPENED),
    "staging folder": ("delete", STAGING_AS_OPENED),
}


@pytest.mark.parametrize("how", list(SAVE_FAILURES))
def test_a_file_that_can_be_neither_replaced_nor_deleted_never_locks_the_user_out(session, service, backoffice,
                                                                                  launcher, browsers, how):
    browsers.place("chrome", 1)
    run = launcher.start_ready()
    run.type_credentials("ali", "gizli")
    tick(run)
    wait_until(lambda: remember_file(session).is_file(), 10, what="the remember-me file")
    content = remember_file(session).read_bytes()
    with locked(session, how):
        # Ticked, the save fails and the sign-in stops there.
        sign_in(run)
        box = run.wait_for_box()
        expect_file_failure(box, *SAVE_FAILURES[how])
        run.press_ok(box)
        wait_until(lambda: not run.boxes(), 10, what="the box to close")
        assert ticked(run) and run.is_running()
        assert browsers.records() == {}
        # Unticking: a forget that fails is shown once, and the box stays clear.
        forget_fails = how != "staging folder"
        run.click(control_at(run, CHB_HATIRLA))
        if forget_fails:
            box = run.wait_for_box()
            expect_file_failure(box, "delete")
            run.press_ok(box)
            wait_until(lambda: not run.boxes(), 10, what="the box to close")
        assert not ticked(run), "the box stays as the user set it"
        # So the user can always sign in.
        sign_in(run)
        if forget_fails:
            box = run.wait_for_box()
            expect_file_failure(box, "delete")
            run.press_ok(box)
        assert run.wait_exit(30) == 0
        if forget_fails:
            assert remember_file(session).read_bytes() == content
        else:
            assert not remember_file(session).exists()
            assert staging_file(session).is_dir(), "a folder is not ours to remove"
    record = wait_until(lambda: browsers.record("chrome", 1), 20, what="the browser's record")
    assert record["argv"][1:] == expected_argv("chrome", PORTAL + "S-ALI-1")


# The data folder lies on the drive's root, which every user of the PC can
# write: a name planted there never carries the record into another file,
# nor makes one vanish. A hard link's name is removed; a symbolic link is
# refused, since Wine would remove what it leads to; one that leads to no
# file (which Wine shows to no call but a create) is replaced, and nothing
# is made where it led.
@pytest.mark.parametrize("planted", ["hard link as the staging file", "symbolic link as the staging file",
                                     "symbolic link to no file as the staging file", "symbolic link as the file"])
def test_a_planted_link_never_carries_the_record_into_another_file(session, service, launcher, planted):
    run = launcher.start_ready()
    victim = session.host_path(r"C:\victim.txt")
    victim.write_bytes(b"another file")
    nowhere = session.host_path(r"C:\nowhere\gone.txt")
    at = remember_file(session) if planted.endswith("as the file") else staging_file(session)
    refused = planted == "symbolic link as the staging file"
    try:
        if planted.startswith("hard link"):
            os.link(victim, at)
        elif "to no file" in planted:
            at.symlink_to(nowhere)
        else:
            at.symlink_to(victim)
        run.type_credentials("ali", "sifre")
        run.click(control_at(run, CHB_HATIRLA))
        if refused:
            box = run.wait_for_box()
            assert box["box_text"] == (f'Cannot delete file "{STAGING_AS_OPENED}". It is a link to another file, '
                                       'which is left alone.'), box["box_text"]
            run.press_ok(box)
            assert ticked(run)
            assert at.is_symlink() and not remember_file(session).exists()
        else:
            wait_until(lambda: remember_file(session).is_file() and not remember_file(session).is_symlink(), 10,
                       what="the remember-me file as a file of its own")
            assert not run.boxes()
            assert not staging_file(session).exists() and not staging_file(session).is_symlink()
            assert unprotect(session)[12:] == "|ali|sifre|"
            assert not nowhere.parent.exists(), "nothing is made where a link led"
        assert victim.read_bytes() == b"another file" and not victim.is_symlink(), "the other file is untouched"
        if refused:
            # Nor does a start, which removes a leftover staging file, remove it.
            run.kill()
            launcher.new().start_ready(clean=False)
            assert at.is_symlink() and victim.read_bytes() == b"another file"
    finally:
        at.unlink(missing_ok=True)
        victim.unlink(missing_ok=True)


def test_a_leftover_staging_file_goes_at_start_and_when_forgetting(session, service, launcher):
    # A save cut by a kill or a power loss may leave a whole record there.
    fresh_data_dir(session)
    staging_file(session).write_bytes(b"a record cut short")
    run = launcher.start_ready(clean=False)
    assert not staging_file(session).exists(), "the start removes it"
    run.type_credentials("ali", "sifre")
    tick(run)
    wait_until(lambda: remember_file(session).is_file(), 10, what="the remember-me file")
    staging_file(session).write_bytes(b"a record cut short")
    untick(run)
    wait_until(lambda: not remember_file(session).exists(), 10, what="the file to go")
    assert not staging_file(session).exists(), "forgetting removes it too"
    assert not run.boxes()
