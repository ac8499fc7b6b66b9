"""A configuration service that misbehaves, for each of the three requests:
every answer ends in that request's outcome (the version check silent, the
handshake's two messages) within the request's limit, with one message at
most, and nothing written to the remember-me file."""
import time

import pytest

from config_service import Reply, read_settings
from remember_support import REMEMBER_FILE
from startup_support import (MESSAGE_1, MESSAGE_2, SERVER_MESSAGE, close_and_exit, end_with_box, no_box_for,
                             quit_ready_window, read_record, updater_files)

MiB = 1024 * 1024
LIMIT = int(read_settings()["HttpRequestTimeout"])
# Room for starting the next step and for reading the screen from outside.
SLACK = 5.0
# A version text that differs from the build's: a version answer that is
# taken hands off to the updater, so taken and failed can be told apart.
OTHER_VERSION = b"20150101"
HIGH_AND_ZERO = bytes(range(256)) * 2


def padded(body, size):
    return (body + b"x" * size)[:size]


# (id, the answer given the body that the request's success would carry,
#  whether the request succeeds, whether that body is the one it carries)
CASES = [
    ("body-1MiB+1-with-length", lambda good: Reply(body=padded(good, MiB + 1)), False, False),
    ("body-1MiB+1-ended-by-close", lambda good: Reply(body=padded(good, MiB + 1), length=False), False, False),
    ("bytes-0-and-above-127", lambda good: Reply(body=HIGH_AND_ZERO), True, False),
    ("reset-mid-body", lambda good: Reply(body=padded(good, 4096), reset_after=100), False, False),
    ("chunked", lambda good: Reply(body=good, chunked=True), True, True),
    ("http-1.0-ended-by-close", lambda good: Reply(body=good, version="HTTP/1.0", length=False), True, True),
    ("accepts-never-answers", lambda good: Reply(hang=True), False, False),
    ("header-dripped-for-ever", lambda good: Reply(drip="head"), False, False),
    ("body-dripped", lambda good: Reply(body=padded(good, 200), drip="body"), False, False),
    # One-byte chunks: their size lines and ends come dripped too.
    ("chunks-dripped", lambda good: Reply(body=padded(good, 200), chunked=True, chunk_size=1, drip="body"),
     False, False),
    # The first chunk whole, then the next size line a byte at a time for ever.
    ("later-size-line-dripped", lambda good: Reply(body=padded(good, 200), chunked=True, chunk_size=100,
                                                   drip="size-line", drip_every=0.5), False, False),
    # Two lengths that differ: which one holds cannot be known.
    ("two-different-lengths", lambda good: Reply(body=good, headers=[("Content-Length", str(len(good))),
                                                                      ("Content-Length", str(len(good) + 7))]),
     False, False),
    ("one-length-twice", lambda good: Reply(body=good, headers=[("Content-Length", str(len(good)))] * 2),
     True, True),
    ("status-line-not-http", lambda good: Reply(raw=b"ICY 200 OK\r\nContent-Length: %d\r\n\r\n%s" % (len(good), good)),
     False, False),
    ("2xx-with-location", lambda good: Reply(status=200, body=good, headers=[("Location", "/Config/Elsewhere")]),
     False, False),
    ("redirect-never-followed", lambda good: Reply(status=302, body=good, headers=[("Location", "/Config/Elsewhere")]),
     False, False),
    ("status-401", lambda good: Reply(status=401, body=good, headers=[("WWW-Authenticate", 'Basic realm="b2b"')]),
     False, False),
    ("status-500", lambda good: Reply(status=500, body=good), False, False),
    # Wine keeps the first bytes of an overlong header line and drops the
    # rest (Windows refuses a head over 64 KiB): taken here, within the limit.
    ("header-of-1MiB", lambda good: Reply(body=good, headers=[("X-Filler", "a" * MiB)]), True, True),
    # 5000 short ones make a head of 45 KiB, which is taken; a head over
    # 64 KiB (the Windows default) is refused.
    ("5000-headers", lambda good: Reply(body=good, headers=[("X", str(i)) for i in range(5000)]), True, True),
    ("head-over-64KiB", lambda good: Reply(body=good, headers=[("X-Filler", "a" * 1000)] * 70), False, False),
    ("empty-200", lambda good: Reply(body=b""), True, False),
]

RESOURCES = ["version", "connection", "webbase"]


def params():
    for resource in RESOURCES:
        for name, build, succeeds, carries in CASES:
            yield pytest.param(resource, build, succeeds, carries, id=f"{resource}-{name}")


def good_body(service, database, resource):
    if resource == "version":
        return OTHER_VERSION
    if resource == "connection":
        return service.scrambled(database.connection_text())
    return service.scrambled("HTTP://portal.test")


def ended_in_time(request, seen):
    assert seen - request.at <= LIMIT + SLACK, f"{seen - request.at:.1f} s for a limit of {LIMIT} s"


@pytest.mark.parametrize("resource,build,succeeds,carries", params())
def test_a_misbehaving_service_ends_in_the_requests_outcome_within_its_limit(session, service, database, launcher,
                                                                            resource, build, succeeds, carries):
    service.replies[resource] = build(good_body(service, database, resource))
    record = updater_files(session, launcher.start)

    if resource == "version":
        if succeeds:
            assert read_record(record)["argv"][1:2] == ["Brevanis"]
            assert launcher.wait_exit(20) == 0
            assert [r.resource for r in service.requests] == ["version"]
        else:
            database.wait_connected(timeout=LIMIT + SLACK + 10)
            (version,) = service.requests_for("version")
            ended_in_time(version, service.requests_for("connection")[0].at)
            launcher.wait_for_window()
            assert no_box_for(launcher)
            assert [r.resource for r in service.requests] == ["version", "connection", "webbase"]
            assert not record.exists()
    elif resource == "connection" and not succeeds:
        box = end_with_box(launcher, MESSAGE_1)
        ended_in_time(service.requests_for("connection")[0], time.monotonic())
        assert [r.resource for r in service.requests] == ["version", "connection"]
        assert database.sessions() == 0
        close_and_exit(launcher, box)
    elif resource == "connection" and not carries:
        box = end_with_box(launcher, SERVER_MESSAGE)
        assert [r.resource for r in service.requests] == ["version", "connection"]
        close_and_exit(launcher, box)
    elif resource == "webbase" and not succeeds:
        box = end_with_box(launcher, MESSAGE_2)
        ended_in_time(service.requests_for("webbase")[0], time.monotonic())
        assert database.sessions() == 1
        close_and_exit(launcher, box)
    else:
        # The connection text taken whole, or the web base: the window waits for sign-in.
        database.wait_connected(timeout=LIMIT + SLACK + 10)
        launcher.wait_for_window()
        assert no_box_for(launcher)
        assert [r.resource for r in service.requests] == ["version", "connection", "webbase"]
        quit_ready_window(launcher)

    assert not service.requests_for("other"), "a redirect was followed"
    assert not session.host_path(REMEMBER_FILE).exists()
