"""The whole road under Wine: the real exe, the configuration service fixture,
PostgreSQL holding a sign-in function with a few users, and recording
programs standing in for the browsers at their candidate paths."""
import shutil

import pytest

from config_service import Reply
from database_support import psql
from remember_support import REMEMBER_FILE as REMEMBER
from signin_support import (CHB_HATIRLA, CUT_ADDRESS, NO_CHROME, NO_FIREFOX, PORTAL, USER_ERROR, WEB_BASE,
                            calls, choose, expect_message, expected_argv, opened_record, sign_in,
                            sign_in_with_enter)
from wine_session import wait_until


@pytest.mark.parametrize("browser,present,taken", [
    ("chrome", (1, 2), 1), ("chrome", (2,), 2), ("firefox", (1, 2), 1), ("firefox", (2,), 2)])
def test_ok_opens_the_portal_in_the_first_candidate_found(session, service, backoffice, launcher, browsers,
                                                          browser, present, taken):
    for tried in present:
        browsers.place(browser, tried)
    run = launcher.start_ready()
    run.type_credentials("ali", "gizli")
    if browser == "firefox":
        choose(run, browser)
    sign_in(run)
    assert opened_record(run, browsers, browser, taken)["argv"][1:] == expected_argv(browser, PORTAL + "S-ALI-1")
    assert list(browsers.records()) == [(browser, taken)]
    assert calls(backoffice) == [("ali", "gizli")]


def test_a_session_with_a_blank_and_a_quote_arrives_whole_and_unencoded(session, service, backoffice, launcher,
                                                                        browsers):
    browsers.place("chrome", 1)
    run = launcher.start_ready()
    run.type_credentials("tirnak", "x")
    sign_in(run)
    assert opened_record(run, browsers, "chrome", 1)["argv"][1:] == ["--app=" + PORTAL + 'a b"c']


def test_missing_firefox_leaves_the_window_for_chrome_and_enter(session, service, backoffice, launcher, browsers):
    browsers.place("chrome", 2)
    run = launcher.start_ready()
    run.type_credentials("ali", "gizli")
    choose(run, "firefox")
    sign_in(run)
    expect_message(run, NO_FIREFOX)
    assert browsers.records() == {}

    sign_in_with_enter(run, "chrome")
    assert opened_record(run, browsers, "chrome", 2)["argv"][1:] == expected_argv("chrome", PORTAL + "S-ALI-1")
    assert calls(backoffice) == [("ali", "gizli"), ("ali", "gizli")]


@pytest.mark.parametrize("browser", ["chrome", "firefox"])
def test_a_web_base_with_a_zero_byte_is_not_launched_cut(session, service, backoffice, launcher, browsers,
                                                         browser):
    # The shell would end the browser's command line at the zero byte: the
    # browser would open the web base's first part without the session.
    service.replies["webbase"] = Reply(body=service.scrambled(WEB_BASE) + service.scrambled("\0/B2B"))
    browsers.place(browser, 2)
    run = launcher.start_ready()
    run.type_credentials("ali", "gizli")
    if browser == "firefox":
        choose(run, browser)
    sign_in(run)
    expect_message(run, CUT_ADDRESS)
    assert browsers.records() == {}
    assert calls(backoffice) == [("ali", "gizli")]
    assert [b["box_text"] for b in run.boxes()] == []


def test_no_chrome_at_all_says_so_and_the_window_stays(session, service, backoffice, launcher, browsers):
    run = launcher.start_ready()
    run.type_credentials("ali", "gizli")
    sign_in(run)
    expect_message(run, NO_CHROME)
    assert browsers.records() == {}


def test_a_failed_remembered_sign_in_load_still_finds_the_system_drive(session, service, backoffice, launcher,
                                                                       browsers):
    browsers.place("chrome", 1)
    browsers.place("chrome", 2)
    remember = session.host_path(REMEMBER)
    shutil.rmtree(session.host_path(r"C:\ToviraB2B"), ignore_errors=True)
    remember.parent.mkdir(parents=True)
    remember.write_bytes(b"held open")
    with session.holding_open(REMEMBER):
        run = launcher.start(clean=False)
        box = run.wait_for_box("Tovira B2b")
        assert box["icon"] == "error"
        assert box["box_text"].startswith("Cannot open file "), box["box_text"]
        run.press_ok(box)
    wait_until(lambda: run.main_window() and not run.boxes(), 30, what="the window to be ready")
    run.type_credentials("ali", "gizli")
    choose(run, "chrome")
    sign_in(run)
    # The failure is shown, and the system drive is found all the same: the
    # first candidate gets the session, as on the normal road.
    assert opened_record(run, browsers, "chrome", 1)["argv"][1:] == expected_argv("chrome", PORTAL + "S-ALI-1")
    assert list(browsers.records()) == [("chrome", 1)]
    assert calls(backoffice) == [("ali", "gizli")]


def test_a_refusal_shows_the_reason_and_a_second_try_signs_in(session, service, backoffice, launcher, browsers):
    browsers.place("chrome", 1)
    run = launcher.start_ready()
    run.type_credentials("ikinci", "x")
    sign_in(run)
    expect_message(run, "Girişte Hata Oluştu : Hesap kilitli")
    sign_in(run)
    assert opened_record(run, browsers, "chrome", 1)["argv"][1:] == expected_argv("chrome", PORTAL + "S-IKINCI")


@pytest.mark.parametrize("user", ["bos", "nul", "yok"])
def test_no_usable_sonuc_is_a_user_error(session, service, backoffice, launcher, browsers, user):
    browsers.place("chrome", 1)
    run = launcher.start_ready()
    run.type_credentials(user, "x")
    sign_in(run)
    expect_message(run, USER_ERROR)
    assert browsers.records() == {}
    run.key("Escape")
    assert run.wait_exit(20) == 0


def test_a_missing_procedure_shows_the_drivers_text_and_the_window_stays(session, service, backoffice, launcher,
                                                                         browsers):
    browsers.place("chrome", 1)
    run = launcher.start_ready()
    psql(backoffice, "-c", "ALTER FUNCTION sp_B2bGiris(text, text) RENAME TO sp_B2bGiris_away")
    try:
        run.type_credentials("ali", "gizli")
        sign_in(run)
        box = run.wait_for_box("Tovira B2b")
        assert box["icon"] == "error"
        assert "does not exist" in box["box_text"], box["box_text"]
        assert "gizli" not in box["box_text"]
        run.press_ok(box)
        assert run.is_running() and run.main_window() is not None
    finally:
        psql(backoffice, "-c", "ALTER FUNCTION sp_B2bGiris_away(text, text) RENAME TO sp_B2bGiris")
    # The failed run's data set is closed by the next one.
    sign_in(run)
    assert opened_record(run, browsers, "chrome", 1)


def test_blank_user_name_is_sent_empty_and_password_blanks_are_trimmed(session, service, backoffice, launcher,
                                                                        browsers):
    browsers.place("chrome", 1)
    run = launcher.start_ready()
    run.type_credentials("   ", "x")
    sign_in(run)
    expect_message(run, "Girişte Hata Oluştu : Kullanıcı adı boş")
    assert calls(backoffice) == [("", "x")]

    run.key("Escape")
    assert run.wait_exit(20) == 0
    run = launcher.new().start_ready()
    run.type_credentials("bosluk", "  a b  ")
    sign_in(run)
    assert run.wait_exit(30) == 0
    assert calls(backoffice)[-1] == ("bosluk", "a b")


def test_the_remembered_sign_in_follows_every_answer(session, service, backoffice, launcher, browsers):
    remember = session.host_path(REMEMBER)
    run = launcher.start_ready()
    run.type_credentials("ali", "yanlis")
    # With the box ticked the refused sign-in writes the file anew.
    run.click(run.control(CHB_HATIRLA))
    wait_until(lambda: remember.is_file(), 10, what="the remember-me file")
    remember.unlink()
    sign_in(run)
    expect_message(run, "Girişte Hata Oluştu : Şifre hatalı")
    assert remember.is_file()
    record = session.run_tool("unprotect.exe", REMEMBER).decode("cp1254")
    assert record.endswith("|ali|yanlis|"), record

    # With the box clear the next answer deletes it.
    run.click(run.control(CHB_HATIRLA))
    wait_until(lambda: run.control(CHB_HATIRLA)["checked"] == 0, 10, what="the box to be clear")
    remember.write_bytes(b"left by someone")
    sign_in(run)
    expect_message(run, "Girişte Hata Oluştu : Şifre hatalı")
    assert not remember.exists()
