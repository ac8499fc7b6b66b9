"""The startup handshake with the real exe, the fixture and PostgreSQL: each
road of its outcome table, the requests as they arrived, cookies and the time
limit of a silent server."""
import time

import pytest

from config_service import ConfigService, Reply, serving
from helpers import free_port
from keepalive_front import KeepAliveFront
from startup_support import (ACCEPT, MESSAGE_1, MESSAGE_2, SERVER_MESSAGE, USER_AGENT, WARNING_CAPTION, Database,
                             close_and_exit, digits, end_with_box, no_box_for, quit_ready_window)


def resources(service):
    return [r.resource for r in service.requests]


def test_all_steps_succeed_and_the_window_waits_for_sign_in(service, database, launcher):
    launcher.start()
    database.wait_connected()
    launcher.wait_for_window()
    assert no_box_for(launcher)
    assert resources(service) == ["version", "connection", "webbase"]
    assert launcher.is_running()
    assert database.sessions() == 1, "one connection, held open"
    quit_ready_window(launcher)


def test_an_empty_web_base_is_no_failure(service, database, launcher):
    service.replies["webbase"] = Reply(body=b"")
    launcher.start()
    database.wait_connected()
    launcher.wait_for_window()
    assert no_box_for(launcher)
    assert resources(service) == ["version", "connection", "webbase"]
    quit_ready_window(launcher)


FIRST_REQUEST_FAILS = [
    pytest.param(Reply(status=500, body=b"x"), id="status-500"),
    pytest.param(Reply(status=404), id="status-404"),
    pytest.param(Reply(status=301, headers=[("Location", "/x")]), id="status-301"),
    pytest.param(Reply(status=302, headers=[("Location", "/x")]), id="status-302"),
    pytest.param(Reply(status=304), id="status-304"),
    pytest.param(Reply(raw=b"HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\nabc"), id="broken-transfer"),
    pytest.param(Reply(raw=b""), id="closed-without-answer"),
]


@pytest.mark.parametrize("reply", FIRST_REQUEST_FAILS)
def test_a_failed_connection_text_request_ends_with_message_1(service, database, launcher, reply):
    service.replies["connection"] = reply
    launcher.start()
    box = end_with_box(launcher, MESSAGE_1)
    assert box["caption"] == WARNING_CAPTION
    assert resources(service) == ["version", "connection"]
    assert database.sessions() == 0
    close_and_exit(launcher, box)


@pytest.mark.parametrize("body", [
    pytest.param(b"", id="empty-reply"),
    pytest.param(b" \r\n", id="blank-reply"),
    pytest.param(None, id="closed-port"),
    pytest.param(b"garbage that is no connection text", id="garbage"),
])
def test_an_unusable_connection_ends_with_the_server_message(service, database, launcher, body):
    service.replies["connection"] = Reply(body=service.scrambled(database.connection_text(port=1))
                                          if body is None else body)
    launcher.start()
    box = end_with_box(launcher, SERVER_MESSAGE)
    assert resources(service) == ["version", "connection"]
    assert database.sessions() == 0
    close_and_exit(launcher, box)


@pytest.mark.parametrize("reply", [
    pytest.param(Reply(status=404), id="status-404"),
    pytest.param(Reply(status=302, headers=[("Location", "/x")]), id="status-302"),
    pytest.param(Reply(raw=b"HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\nabc"), id="broken-transfer"),
])
def test_a_failed_web_base_request_ends_with_message_2_with_the_database_open(service, database, launcher,
                                                                             reply):
    service.replies["webbase"] = reply
    launcher.start()
    box = end_with_box(launcher, MESSAGE_2)
    assert resources(service) == ["version", "connection", "webbase"]
    assert database.sessions() == 1, "the connection is open while the box shows"
    close_and_exit(launcher, box)
    database_gone = lambda: database.sessions() == 0  # noqa: E731
    from wine_session import wait_until
    wait_until(database_gone, 15, what="the session to close with the process")


def test_both_requests_carry_the_same_digits_and_the_version_its_own(service, database, launcher):
    launcher.start()
    database.wait_connected()
    launcher.wait_for_window()
    version, connection, webbase = service.requests
    n = digits(service, connection)
    assert n.isdigit() and int(n) < 123654 and str(int(n)) == n
    assert digits(service, webbase) == n
    # A draw of its own: equal only by a 1-in-123654 chance.
    assert digits(service, version) != n
    for request in (connection, webbase):
        path = service.paths[request.resource]
        assert request.line == f"GET {path}{request.target[len(path):]} HTTP/1.1"
        assert request.target[len(path):] == service.scrambled(n).decode("latin-1")
    quit_ready_window(launcher)


def test_the_headers_are_the_two_given_and_nothing_leaks(service, database, launcher):
    launcher.start()
    database.wait_connected()
    launcher.wait_for_window()
    for request in service.requests:
        names = [n.lower() for n, _ in request.headers]
        assert len(names) == len(set(names)), request.headers
        headers = dict((n.lower(), v) for n, v in request.headers)
        assert headers["accept"] == ACCEPT
        assert headers["user-agent"] == USER_AGENT
        # No proxy, no body, nothing of the machine.
        assert set(headers) <= {"host", "accept", "user-agent", "connection"}, request.headers
        assert request.extra == b"", request.resource
    quit_ready_window(launcher)


@pytest.mark.parametrize("status,extra", [
    pytest.param(200, [], id="version-answer"),
    pytest.param(302, [("Location", "/Config/Surum2.aspx")], id="redirect-answer"),
])
def test_a_cookie_set_by_the_version_answer_comes_back(service, database, launcher, status, extra):
    service.replies["version"] = Reply(status=status, body=b"20160331",
                                       headers=extra + [("Set-Cookie", "oturum=a1b2c3; Path=/")])
    launcher.start()
    database.wait_connected()
    launcher.wait_for_window()
    version, connection, webbase = service.requests
    assert not any(n.lower() == "cookie" for n, _ in version.headers)
    for request in (connection, webbase):
        cookies = [v for n, v in request.headers if n.lower() == "cookie"]
        assert cookies == ["oturum=a1b2c3"], request.headers
    quit_ready_window(launcher)


@pytest.mark.parametrize("resource,message", [
    pytest.param("connection", MESSAGE_1, id="connection-text"),
    pytest.param("webbase", MESSAGE_2, id="web-base"),
])
def test_a_server_that_never_answers_ends_in_the_time_limit(service, database, launcher, resource, message):
    service.replies[resource] = Reply(hang=True)
    launcher.start()
    box = end_with_box(launcher, message)
    seen = time.monotonic()
    (request,) = service.requests_for(resource)
    # The test build allows 4 s for a whole request.
    assert 3.0 <= seen - request.at <= 9.0, seen - request.at
    close_and_exit(launcher, box)


def test_a_silent_version_request_only_delays_the_handshake(service, database, launcher):
    service.replies["version"] = Reply(hang=True)
    launcher.start()
    database.wait_connected(timeout=30)
    version = service.requests_for("version")[0]
    connection = service.requests_for("connection")[0]
    assert 3.0 <= connection.at - version.at <= 9.0
    launcher.wait_for_window()
    assert no_box_for(launcher)
    quit_ready_window(launcher)


# ---------------------------------------------------------------- a front that keeps lines alive

@pytest.fixture
def front(postgres):
    """The healthy service on a port of its own, behind a front that keeps
    lines alive on the port the launcher asks; a test sets `front.drop`."""
    db = Database(postgres)
    with ConfigService(port=free_port()) as service:
        service.healthy(db.connection_text())
        for f in serving(KeepAliveFront(service.port)):
            f.service, f.database = service, db
            yield f


@pytest.mark.parametrize("close", ["close", "reset"])
def test_a_kept_line_closed_as_the_request_arrives_is_asked_again_on_a_new_line(front, launcher, close):
    # Every request that comes on a line already used finds it closed.
    front.drop = lambda attempt: close if attempt.index > 0 else None
    launcher.start()
    seen = lambda: [(a.line, a.index, front._resource(a.target), a.dropped) for a in front.attempts]  # noqa: E731
    try:
        front.database.wait_connected()
    except AssertionError:
        raise AssertionError(f"not connected; asked: {seen()}; boxes: {[b['box_text'] for b in launcher.boxes()]}")
    launcher.wait_for_window()
    assert no_box_for(launcher)
    assert seen() == [(0, 0, "version", None), (0, 1, "connection", close), (1, 0, "connection", None),
                    (1, 1, "webbase", close), (2, 0, "webbase", None)]
    # Asked again as it was asked: the same bytes on the wire.
    assert front.attempts[1].raw == front.attempts[2].raw and front.attempts[3].raw == front.attempts[4].raw
    assert resources(front.service) == ["version", "connection", "webbase"]
    quit_ready_window(launcher)


@pytest.mark.parametrize("close", ["close", "reset"])
def test_a_new_line_closed_as_the_request_arrives_is_not_asked_again(front, launcher, close):
    front.drop = lambda attempt: close
    launcher.start()
    box = end_with_box(launcher, MESSAGE_1)
    # The version check fails silently, the connection text with its message; each was asked once.
    assert [(a.line, a.index) for a in front.attempts] == [(0, 0), (1, 0)]
    assert front.service.requests == []
    close_and_exit(launcher, box)
