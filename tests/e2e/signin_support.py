"""The sign-in's back office of the e2e tests (a sign-in function that keeps
every call in signin_calls, in a database of its own), the recording
browsers at their candidate paths and the moves of a sign-in in the window.
Its fixtures are registered for every test module by conftest.py."""
import json

import pytest

from database_support import psql
from known_secrets import CONNECTION_PASSWORD
from launcher import CONTROL_IDS
from wine_session import BROWSER_PATHS, Recorder, wait_until

# The launcher trims the web base's reply before unscrambling it: this one
# has no byte at either end that the test key turns into a blank or control.
WEB_BASE = "HTTP://portal.test:8080"
PORTAL = WEB_BASE + "/Services/Oturum.aspx?Session="
USER_ERROR = "Girişte Hata Oluştu : Kullanıcı Hatası"
NO_FIREFOX = "Mozilla Firefox Tarayıcısına Ulaşılamadı.!"
NO_CHROME = "Google Chrome Tarayıcısına Ulaşılamadı.!"
CUT_ADDRESS = "Portal Adresi Tarayıcıya Aktarılamadı.!"

CANDIDATES = BROWSER_PATHS

# The login window's controls.
EDIT_KULADI, EDIT_SIFRE, CHB_HATIRLA, RB_CHROME, RB_MOZILLA, BTN_GIRIS = (
    CONTROL_IDS[n] for n in ("EDIT_KULADI", "EDIT_SIFRE", "CHB_HATIRLA", "RB_CHROME", "RB_MOZILLA", "BTN_GIRIS"))

# The back office of these tests. Every call is kept in signin_calls, so a
# test sees what the launcher sent.
SIGNIN_SQL = """
DROP FUNCTION IF EXISTS sp_B2bGiris_away(text, text);
CREATE TABLE IF NOT EXISTS signin_calls (n serial, kuladi text, sifre text);
CREATE OR REPLACE FUNCTION sp_B2bGiris(kuladi text, sifre text) RETURNS TABLE("Sonuc" text) AS $$
BEGIN
  INSERT INTO signin_calls (kuladi, sifre) VALUES (kuladi, sifre);
  IF kuladi = 'ali' AND sifre = 'gizli' THEN RETURN QUERY SELECT 'OK|S-ALI-1'::text;
  ELSIF kuladi = 'ali' THEN RETURN QUERY SELECT 'ERROR|Şifre hatalı'::text;
  ELSIF kuladi = 'bosluk' AND sifre = 'a b' THEN RETURN QUERY SELECT 'OK|S-BOSLUK'::text;
  ELSIF kuladi = 'tirnak' THEN RETURN QUERY SELECT 'OK|a b"c|ignored'::text;
  ELSIF kuladi = 'ikinci' AND (SELECT count(*) FROM signin_calls WHERE signin_calls.kuladi = 'ikinci') < 2 THEN
    RETURN QUERY SELECT 'ERROR|Hesap kilitli'::text;
  ELSIF kuladi = 'ikinci' THEN RETURN QUERY SELECT 'OK|S-IKINCI'::text;
  ELSIF kuladi = 'bos' THEN RETURN QUERY SELECT ''::text;
  ELSIF kuladi = 'nul' THEN RETURN QUERY SELECT NULL::text;
  ELSIF kuladi = 'yok' THEN RETURN;
  ELSIF kuladi = '' THEN RETURN QUERY SELECT 'ERROR|Kullanıcı adı boş'::text;
  ELSE RETURN QUERY SELECT 'ERROR|Kullanıcı bulunamadı'::text;
  END IF;
END $$ LANGUAGE plpgsql;
TRUNCATE signin_calls;
"""


@pytest.fixture(scope="module")
def signin_database(postgres):
    """A database of its own, so the function here never meets the demo's."""
    own = dict(postgres, db=postgres["db"] + "_signin")
    psql(postgres, "-c", f'DROP DATABASE IF EXISTS "{own["db"]}"')
    psql(postgres, "-c", f'CREATE DATABASE "{own["db"]}"')
    yield own
    psql(postgres, "-c", f'DROP DATABASE IF EXISTS "{own["db"]}" WITH (FORCE)')


def serve_signin(pg, service):
    """The sign-in function, fresh, and the service's connection text pointing at it."""
    psql(pg, sql=SIGNIN_SQL)
    service.healthy(f"Driver={{PostgreSQL Unicode}};Server=127.0.0.1;Port={pg['port']};"
                    f"Database={pg['db']};Uid={pg['user']};Pwd={CONNECTION_PASSWORD};", WEB_BASE)


@pytest.fixture
def backoffice(signin_database, service):
    pg = signin_database
    serve_signin(pg, service)
    scrambled = service.scrambled(WEB_BASE)
    assert scrambled.strip(bytes(range(33))) == scrambled, "pick a web base that survives the trimming"
    return pg


def calls(postgres):
    out = psql(postgres, "-c", "SELECT json_agg(json_build_array(kuladi, sifre) ORDER BY n) FROM signin_calls")
    return [tuple(x) for x in json.loads(out.strip() or "null") or []]


@pytest.fixture
def browsers(session):
    """Places recording programs at candidate paths: browsers.place("chrome", 2)."""
    class Browsers:
        def place(self, browser, tried):
            session.place_browser(browser, tried)

        def record(self, browser, tried):
            return Recorder(session, CANDIDATES[(browser, tried)]).record()

        def records(self):
            return {k: self.record(*k) for k in CANDIDATES if self.record(*k) is not None}

        def clear(self):
            for path in CANDIDATES.values():
                Recorder(session, path).remove()

    b = Browsers()
    b.clear()
    yield b
    b.clear()








def choose(run, browser):
    run.click(run.control(RB_MOZILLA if browser == "firefox" else RB_CHROME))
    choice = RB_MOZILLA if browser == "firefox" else RB_CHROME
    wait_until(lambda: run.control(choice)["checked"] == 1, 10, what=f"{browser} to be chosen")


def sign_in(run):
    run.click(run.control(BTN_GIRIS))


def sign_in_with_enter(run, browser):
    """Enter on the browser choice presses the sign-in button."""
    choose(run, browser)
    run.key("Return")


def expect_message(run, text, icon="none"):
    box = run.wait_for_box("Tovira B2b")
    assert box["box_text"] == text
    assert box["icon"] == icon
    run.press_ok(box)
    assert run.is_running() and run.main_window() is not None


def opened_record(run, browsers, browser, tried):
    """The launcher ended 0 and the browser at that candidate path was
    started: the record it left."""
    assert run.wait_exit(30) == 0
    return wait_until(lambda: browsers.record(browser, tried), 20, what="the browser's record")


def expected_argv(browser, address):
    return ["--app=" + address] if browser == "chrome" else ["-new-window", address]
