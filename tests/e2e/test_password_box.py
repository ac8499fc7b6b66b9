"""What the password box keeps of passwords the user has deleted: its undo
buffer is emptied when the box is cleared and at every try, so Ctrl+Z (or
another program's EM_UNDO) brings no earlier password back."""
from launcher import CONTROL_IDS
from signin_support import backoffice, calls, expect_message, sign_in, signin_database  # noqa: F401
from wine_session import wait_until

EDIT_SIFRE = CONTROL_IDS["EDIT_SIFRE"]


def undo(run):
    run.session.run_tool("readback.exe", "--undo", run.control(EDIT_SIFRE)["hwnd"])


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
