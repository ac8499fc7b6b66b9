"""What the tests of the startup steps (update check, handshake) share: the
launcher's messages, a database session that can be told apart, and the
updater stand-in."""
import json
import uuid

import pytest

from database_support import psql
from known_secrets import CONNECTION_PASSWORD
from launcher import CAPTION
from wine_session import UPDATER, wait_until

WARNING_CAPTION = "Dikkat...!!!"
MESSAGE_1 = "İnternet Bağlantı Hatası.1"
MESSAGE_2 = "İnternet Bağlantı Hatası.2"
SERVER_MESSAGE = "Sunucu Bağlantı Hatası."
ACCEPT = "text/html, */*"
USER_AGENT = "Mozilla/3.0 (compatible; Indy Library)"


class Database:
    """The test PostgreSQL, asked from outside who is connected."""

    def __init__(self, pg):
        self.pg = pg
        self.app_name = "tovira_e2e_" + uuid.uuid4().hex[:12]

    def connection_text(self, port=None):
        return (f"Driver={{PostgreSQL Unicode}};Server=127.0.0.1;Port={port or self.pg['port']};"
                f"Database={self.pg['db']};Uid={self.pg['user']};Pwd={CONNECTION_PASSWORD};Pqopt={{application_name={self.app_name}}};")

    def sessions(self):
        """How many sessions the launcher holds (by the application name of its text)."""
        return int(psql(self.pg, "-c", "select count(*) from pg_stat_activity "
                             f"where application_name = '{self.app_name}'"))

    def wait_connected(self, timeout=15):
        return wait_until(lambda: self.sessions() == 1, timeout, what="the launcher's database session")


@pytest.fixture
def database(postgres, service):
    """A database the healthy service points at, its sessions told apart."""
    db = Database(postgres)
    service.healthy(db.connection_text())
    return db


def no_box_for(run, seconds=1.5):
    """True when no message box of the launcher shows up for a while."""
    try:
        wait_until(lambda: run.boxes() or not run.is_running(), seconds, interval=0.2, what="a box")
    except AssertionError:
        return True
    return False


def end_with_box(run, text):
    """The launcher shows exactly this warning, and ends with 0 once it is closed."""
    box = run.wait_for_box(WARNING_CAPTION, timeout=40)
    assert box["box_text"] == text
    # The icon is read from the screen: a box still being drawn, or one that
    # another window lies over for a moment under load, is read again.
    icon = wait_until(lambda: next((b["icon"] for b in run.boxes() if b["hwnd"] == box["hwnd"]
                                    and b["icon"] not in ("covered", "unknown")), None), 10,
                      what="the box's icon to be readable")
    assert icon == "warning"
    assert [b["box_text"] for b in run.boxes()] == [text], "one box only"
    return box


def close_and_exit(run, box):
    run.press_ok(box)
    assert run.wait_exit(20) == 0


def quit_ready_window(run):
    """The login window is up and waits for sign-in (the fixture ends it)."""
    assert run.wait_for_window(CAPTION)
    assert run.is_running()
    assert not run.boxes()


def updater_files(session, launcher_start, **kw):
    """Starts the launcher with the recorder placed as the updater beside it;
    returns the host path of the record it writes once started."""
    updater = session.place_updater()
    launcher_start(**kw)
    return updater.record_path


def read_record(record, timeout=20):
    wait_until(record.exists, timeout, what="the updater's record")
    return json.loads(record.read_text(encoding="utf-8"))


def digits(service, request):
    return service.unscramble_digits(request.target, request.resource)
