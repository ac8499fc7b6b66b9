"""The update check with the real exe: every reply of the version resource,
what the fixture received, and what the updater stand-in was handed."""
import pytest

from config_service import Reply
from known_secrets import ACCESS_WORD
from startup_support import (MESSAGE_1, UPDATER, close_and_exit, end_with_box, no_box_for, quit_ready_window,
                             read_record, updater_files)


HAND_OFF = [
    pytest.param(Reply(body=b"20150101"), id="older-date"),
    pytest.param(Reply(body=b"20170615"), id="newer-date"),
    pytest.param(Reply(body=b"2016-03-31"), id="hyphens"),
    pytest.param(Reply(body=b"20160331 beta"), id="stamp-and-word"),
    pytest.param(Reply(body=b""), id="empty-body"),
]


@pytest.mark.parametrize("reply", HAND_OFF)
def test_a_differing_version_hands_off_to_the_updater_and_ends(session, service, database, launcher, reply):
    service.replies["version"] = reply
    record = updater_files(session, launcher.start)

    got = read_record(record)
    assert launcher.wait_exit(20) == 0
    assert got["argv"][0].lower() == rf"C:\Apps\Launcher\{UPDATER}".lower()
    assert got["argv"][1:] == ["Brevanis", ACCESS_WORD]
    assert got["command_line"].endswith(" Brevanis " + ACCESS_WORD)
    # Nothing of the handshake follows, and no box was shown.
    assert [r.resource for r in service.requests] == ["version"]
    assert database.sessions() == 0
    assert not launcher.boxes()


NO_HAND_OFF = [
    pytest.param(Reply(body=b"20160331"), id="same-stamp"),
    pytest.param(Reply(body=b" 20160331\r\n"), id="same-stamp-padded"),
    pytest.param(Reply(status=404, body=b"not here"), id="status-404"),
    pytest.param(Reply(status=500, body=b"20150101"), id="status-500"),
    pytest.param(Reply(status=302, headers=[("Location", "/Config/Surum2.aspx")], body=b"20150101"),
                 id="redirect-302"),
    pytest.param(Reply(status=200, headers=[("Location", "/elsewhere")], body=b"20150101"),
                 id="200-with-location"),
    pytest.param(Reply(raw=b"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n2015"), id="broken-transfer"),
    pytest.param(Reply(body=b"2" * (1024 * 1024 + 1)), id="body-over-1-MiB"),
]


@pytest.mark.parametrize("reply", NO_HAND_OFF)
def test_an_equal_version_or_a_failed_request_goes_on_to_the_handshake(session, service, database, launcher,
                                                                       reply):
    service.replies["version"] = reply
    record = updater_files(session, launcher.start)

    database.wait_connected()
    launcher.wait_for_window()
    assert no_box_for(launcher)
    assert [r.resource for r in service.requests] == ["version", "connection", "webbase"]
    assert not record.exists()
    quit_ready_window(launcher)


def test_no_server_at_all_shows_nothing_of_its_own(session, service, database, launcher):
    service.stop()  # nobody listens: the check is silent, the handshake's first request fails
    record = updater_files(session, launcher.start)
    box = end_with_box(launcher, MESSAGE_1)
    assert database.sessions() == 0
    close_and_exit(launcher, box)
    assert not record.exists()


def test_a_missing_updater_is_said_with_its_path_then_the_program_ends(session, service, database, launcher):
    # A copied launcher without its updater beside it, and a published
    # version: the plain message window says where the updater should be and
    # what to tell the dealer, and the program ends once it is closed.
    service.replies["version"] = Reply(body=b"20150101")
    (session.host_path(r"C:\Apps\Launcher") / UPDATER).unlink(missing_ok=True)
    launcher.start()
    box = launcher.wait_for_box("Tovira B2b", timeout=40)
    assert rf"C:\Apps\Launcher\{UPDATER}".lower() in box["box_text"].lower()
    assert "güncelleyici başlatılamadı" in box["box_text"] and "Bayinize" in box["box_text"]
    assert [b["box_text"] for b in launcher.boxes()] == [box["box_text"]], "one box only"
    assert [r.resource for r in service.requests] == ["version"]
    close_and_exit(launcher, box)
    assert database.sessions() == 0
