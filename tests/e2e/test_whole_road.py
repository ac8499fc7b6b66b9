"""The whole road under Wine: the real exe against the reference back office's
sign-in function and demo users (demo/sql, loaded into the test PostgreSQL),
the configuration service fixture, and recording programs at the browsers'
and the updater's paths. Every result is read from outside the program: its
windows and boxes, what the recorders received, the sessions in the
database, the files of the prefix and the requests the service saw.
Screenshots of the login window and of each box go to the test output."""
import pytest

from config_service import Reply, read_settings
from database_support import load_sql, psql
from known_secrets import CONNECTION_PASSWORD
from helpers import focused_id
from launcher import CONTROL_IDS
from remember_support import REMEMBER_FILE
from wine_session import BROWSER_PATHS, ROOT, wait_until

# The launcher trims the scrambled reply before revealing it; with the test
# key (high byte 0x70) a lower-case "http" or "portal" at either end would be
# lost, so the web base is written in a form that arrives whole.
SETTINGS = read_settings()
WEB_BASE = "HTTP://" + SETTINGS["VersionUrl"].split("/")[2] + "/B2B"
CHROME = BROWSER_PATHS[("chrome", 2)]
FIREFOX = BROWSER_PATHS[("firefox", 2)]

WARNING = "Dikkat...!!!"
REFUSED = "Girişte Hata Oluştu : "

# The login window's controls.
EDIT_KULADI, EDIT_SIFRE, CHB_HATIRLA, RB_CHROME, RB_MOZILLA, BTN_GIRIS = (
    CONTROL_IDS[n] for n in ("EDIT_KULADI", "EDIT_SIFRE", "CHB_HATIRLA", "RB_CHROME", "RB_MOZILLA", "BTN_GIRIS"))



# The back office -----------------------------------------------------------
class BackOffice:
    """The demo's sign-in function and users in the test PostgreSQL."""

    def __init__(self, pg):
        self.pg = pg

    def load(self):
        for name in ("postgres-signin.sql", "postgres-demo-users.sql"):
            load_sql(self.pg, ROOT / "demo" / "sql" / name)

    def connection_text(self):
        # The role the demo gives the launcher: it may run the function only.
        return (f"Driver={{PostgreSQL Unicode}};Server=127.0.0.1;Port={self.pg['port']};"
                f"Database={self.pg['db']};Uid=b2b_giris;Pwd={CONNECTION_PASSWORD};")

    def owner_of(self, session_id):
        return psql(self.pg, "-v", f"sid={session_id}",
                         sql="SELECT kul_adi FROM b2b_oturum WHERE oturum_id = :'sid';\n").strip()

    def session_count(self):
        return int(psql(self.pg, "-c", "SELECT count(*) FROM b2b_oturum").strip())


@pytest.fixture(scope="module")
def back_office(postgres):
    office = BackOffice(postgres)
    office.load()
    return office


@pytest.fixture
def road(service, back_office):
    """The service as the back office runs it, pointing at the demo's function."""
    service.healthy(back_office.connection_text(), WEB_BASE)
    return service


@pytest.fixture
def recorders(session):
    """Recorders at the Chrome and Firefox paths; removed afterwards."""
    return {"chrome": session.place_browser("chrome", 2), "firefox": session.place_browser("firefox", 2)}


# The window ----------------------------------------------------------------




def type_into(run, control_id, text):
    run.click(run.control(control_id))
    run.type_text(text)
    wait_until(lambda: run.text_is(control_id, text), 10, what=f"the text typed into control {control_id} to arrive")


def fill_in(run, user, password):
    type_into(run, EDIT_KULADI, user)
    type_into(run, EDIT_SIFRE, password)


def clear(run, control_id):
    run.click(run.control(control_id))
    run.key("End", *(["BackSpace"] * (len(run.control(control_id)["text"]) + 1)))
    wait_until(lambda: run.control(control_id)["text"] == "", 10, what="the box to be empty")


def shot_box(run, name, caption=None):
    box = run.wait_for_box(caption)
    run.session.screenshot(name, box["rect"])
    return box


def portal_session(argv_tail, browser):
    """The session id out of the arguments the browser received."""
    prefix = f"{WEB_BASE}/Services/{SETTINGS['SessionPage']}?Session="
    if browser == "chrome":
        assert len(argv_tail) == 1 and argv_tail[0].startswith("--app=" + prefix), argv_tail
        return argv_tail[0][len("--app=" + prefix):]
    assert len(argv_tail) >= 1 and argv_tail[-1].startswith(prefix), argv_tail
    return argv_tail[-1][len(prefix):]


# The road ------------------------------------------------------------------
@pytest.mark.parametrize("browser, user, password", [
    ("chrome", "demo", "demo123"),
    ("firefox", "demo", "demo123"),
    ("chrome", "gülşen", "Şeker.2016"),
], ids=["chrome", "firefox", "turkish-letters"])
def test_sign_in_opens_the_portal_session_of_that_user(session, road, back_office, recorders, launcher,
                                                       browser, user, password):
    launcher.start_ready()
    launcher.screenshot(f"road-login-window-{browser}")
    # The startup's requests in their order: version, connection, web base.
    assert [r.resource for r in road.requests] == ["version", "connection", "webbase"]

    fill_in(launcher, user, password)
    if browser == "firefox":
        launcher.click(launcher.control(RB_MOZILLA))
        wait_until(lambda: launcher.control(RB_MOZILLA)["checked"] == 1, 10, what="Firefox chosen")
    launcher.click(launcher.control(BTN_GIRIS))

    assert launcher.wait_exit() == 0
    record = recorders[browser].wait_record()
    session_id = portal_session(record["argv"][1:], browser)
    assert back_office.owner_of(session_id) == user
    other = "firefox" if browser == "chrome" else "chrome"
    assert not recorders[other].started()
    # Nothing remembered without the box.
    assert not session.host_path(REMEMBER_FILE).exists()


@pytest.mark.parametrize("user, password, reason", [
    ("demo", "yanlis", "Kullanıcı adı veya şifre hatalı"),
    ("kimse", "demo123", "Kullanıcı adı veya şifre hatalı"),
    ("pasif", "pasif123", "Kullanıcı hesabınız pasif durumda, lütfen bayinizle görüşün"),
], ids=["wrong-password", "unknown-user", "disabled-user"])
def test_a_refusal_shows_the_reason_and_the_next_try_signs_in(session, road, back_office, recorders, launcher,
                                                              user, password, reason):
    launcher.start_ready()
    sessions_before = back_office.session_count()
    fill_in(launcher, user, password)
    launcher.click(launcher.control(BTN_GIRIS))

    box = shot_box(launcher, f"road-refused-{user}")
    assert (box["caption"], box["box_text"], box["icon"]) == ("Tovira B2b", REFUSED + reason, "none")
    launcher.press_ok(box)
    assert launcher.is_running() and launcher.main_window()
    assert back_office.session_count() == sessions_before
    assert not recorders["chrome"].started()

    # The second try with a good account on the same window.
    clear(launcher, EDIT_KULADI)
    clear(launcher, EDIT_SIFRE)
    fill_in(launcher, "demo", "demo123")
    launcher.click(launcher.control(BTN_GIRIS))
    assert launcher.wait_exit() == 0
    assert back_office.owner_of(portal_session(recorders["chrome"].wait_record()["argv"][1:], "chrome")) == "demo"


def test_the_keyboard_road_ends_with_enter_on_the_browser_choice(road, back_office, recorders, launcher):
    """Enter moves from field to field and, on the browser choice, signs in."""
    launcher.start_ready()
    wait_until(lambda: focused_id(launcher) == EDIT_KULADI, 10, what="focus in the user name")
    launcher.type_text("demo")
    launcher.key("Return")
    wait_until(lambda: focused_id(launcher) == EDIT_SIFRE, 10, what="focus in the password")
    launcher.type_text("demo123")
    launcher.key("Return")
    wait_until(lambda: focused_id(launcher) == CHB_HATIRLA, 10, what="focus on Beni Hatırla")
    assert launcher.is_running()  # Enter in the password box does not sign in
    launcher.key("Return")
    wait_until(lambda: focused_id(launcher) == RB_CHROME, 10, what="focus on the browser choice")
    assert launcher.control(CHB_HATIRLA)["checked"] == 0
    launcher.key("Return")

    assert launcher.wait_exit() == 0
    assert back_office.owner_of(portal_session(recorders["chrome"].wait_record()["argv"][1:], "chrome")) == "demo"


def test_a_remembered_sign_in_is_one_enter_at_the_next_start(session, road, back_office, recorders, launcher):
    first = launcher.start_ready()
    fill_in(first, "gülşen", "Şeker.2016")
    first.click(first.control(CHB_HATIRLA))
    wait_until(lambda: first.control(CHB_HATIRLA)["checked"] == 1, 10, what="the box to be ticked")
    first.click(first.control(RB_MOZILLA))
    first.click(first.control(BTN_GIRIS))
    assert first.wait_exit() == 0
    assert back_office.owner_of(portal_session(recorders["firefox"].wait_record()["argv"][1:], "firefox")) == "gülşen"
    assert session.host_path(REMEMBER_FILE).is_file()
    recorders["firefox"].forget()

    second = launcher.new().start_ready(clean=False)
    assert second.control(EDIT_KULADI)["text"] == "gülşen"
    assert second.text_is(EDIT_SIFRE, "Şeker.2016")
    assert second.control(CHB_HATIRLA)["checked"] == 1
    wait_until(lambda: focused_id(second) == RB_CHROME, 10, what="focus on the browser choice")
    second.screenshot("road-login-window-remembered")
    second.key("Return")

    assert second.wait_exit() == 0
    assert back_office.owner_of(portal_session(recorders["chrome"].wait_record()["argv"][1:], "chrome")) == "gülşen"
    assert session.host_path(REMEMBER_FILE).is_file()


def test_a_published_version_that_differs_hands_over_to_the_updater(session, road, launcher):
    road.replies["version"] = Reply(body=b"20170101")
    updater = session.place_updater()
    launcher.start()

    assert launcher.wait_exit() == 0
    record = updater.wait_record()
    assert record["argv"][1:] == [SETTINGS["FirmCode"], SETTINGS["UpdaterAccessWord"]]
    assert [r.resource for r in road.requests] == ["version"]


@pytest.mark.parametrize("case, message, asked", [
    ("connection-request-fails", "İnternet Bağlantı Hatası.1", ["version", "connection"]),
    ("connection-text-unusable", "Sunucu Bağlantı Hatası.", ["version", "connection"]),
    ("web-base-request-fails", "İnternet Bağlantı Hatası.2", ["version", "connection", "webbase"]),
], ids=["request-1-fails", "connection-fails", "request-2-fails"])
def test_each_startup_failure_shows_its_warning_and_ends(session, road, back_office, launcher, case, message,
                                                         asked):
    if case == "connection-request-fails":
        road.replies["connection"] = Reply(status=500, body=b"down")
    elif case == "connection-text-unusable":
        # A server that is not there: the database layer refuses to connect.
        road.replies["connection"] = Reply(body=road.scrambled(
            "Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=1;Database=x;Uid=b2b_giris;"))
    else:
        road.replies["webbase"] = Reply(status=404, body=b"not found")
    launcher.start()

    box = shot_box(launcher, f"road-startup-{case}")
    assert (box["caption"], box["box_text"], box["icon"]) == (WARNING, message, "warning")
    launcher.press_ok(box)
    assert launcher.wait_exit() == 0
    assert [r.resource for r in road.requests] == asked


def test_a_failed_version_request_is_silent_and_the_road_goes_on(road, back_office, recorders, launcher):
    road.replies["version"] = Reply(status=500, body=b"down")
    launcher.start_ready()
    assert [r.resource for r in road.requests] == ["version", "connection", "webbase"]
    fill_in(launcher, "demo", "demo123")
    launcher.click(launcher.control(BTN_GIRIS))
    assert launcher.wait_exit() == 0
    assert back_office.owner_of(portal_session(recorders["chrome"].wait_record()["argv"][1:], "chrome")) == "demo"
