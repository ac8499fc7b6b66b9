"""The configuration service over HTTPS, with the exe built with https://
addresses (build/win32-test/https) and a TLS server of the tests' own. Its
certificates come from a test root made at test time and trusted in the test
prefix the way Windows trusts one: added to the machine's Root store. No
check is switched off anywhere."""
import time

import pytest

from config_service import ConfigService, Reply, read_settings, serving
from wine_session import built_exe, built_settings, wait_until
from startup_support import MESSAGE_1, MESSAGE_2, close_and_exit, end_with_box, no_box_for, quit_ready_window
from signin_support import PORTAL, calls, expected_argv, opened_record, serve_signin, sign_in
from tls_support import UNTRUSTED_ROOT

# This worker's (see wine_session.built_exe).
SETTINGS_FILE = built_settings(https=True)
HTTPS_EXE = built_exe(https=True)
LIMIT = int(read_settings()["HttpRequestTimeout"])
SLACK = 5.0


@pytest.fixture(scope="module")
def bad_contexts(pki):
    """Server contexts whose certificates the launcher must refuse."""
    chains = {
        "self-signed": pki.server("self-signed", "localhost", root=None),
        "another-host": pki.server("another-host", "portal.test"),
        "expired": pki.server("expired", "localhost", start="20200101000000Z", end="20200201000000Z"),
        "untrusted-root": pki.server("untrusted-root", "localhost", root=UNTRUSTED_ROOT),
    }
    return {name: pki.context(chain) for name, chain in chains.items()}


@pytest.fixture
def https_service(pki, connection_text):
    yield from serving(ConfigService(settings=read_settings(SETTINGS_FILE), tls=pki.context(pki.good)),
                       connection_text)


@pytest.fixture
def https_backoffice(signin_database, https_service):
    serve_signin(signin_database, https_service)
    return signin_database


def test_a_certificate_of_a_trusted_root_for_the_right_host_signs_in(session, https_service, https_backoffice,
                                                                    launcher, browsers):
    browsers.place("chrome", 1)
    run = launcher.start_ready(exe=HTTPS_EXE)
    run.type_credentials("ali", "gizli")
    sign_in(run)
    assert opened_record(run, browsers, "chrome", 1)["argv"][1:] == expected_argv("chrome", PORTAL + "S-ALI-1")
    assert calls(https_backoffice) == [("ali", "gizli")]
    assert [r.resource for r in https_service.requests] == ["version", "connection", "webbase"]
    assert all(h.ok for h in https_service.handshakes)


# Which TLS line gets the bad certificate: the version check's, the
# connection text's or the web base's (each answer closes its line).
REQUESTS = {"version": 0, "connection": 1, "webbase": 2}
BAD = ["self-signed", "another-host", "expired", "untrusted-root"]


@pytest.mark.parametrize("resource", list(REQUESTS))
@pytest.mark.parametrize("certificate", BAD)
def test_a_certificate_that_fails_the_checks_fails_that_request(session, bad_contexts, https_service,
                                                                https_backoffice, launcher, certificate, resource):
    bad_line, bad, good = REQUESTS[resource], bad_contexts[certificate], https_service.tls
    https_service.tls = lambda line: bad if line == bad_line else good
    run = launcher.start(exe=HTTPS_EXE)

    if resource == "version":
        # Silent: the handshake's requests follow on good lines.
        wait_until(lambda: len(https_service.requests) == 2, LIMIT + SLACK + 20, what="the handshake's requests")
        ended = https_service.requests[0].at
        run.wait_for_window()
        assert no_box_for(run)
        assert [r.resource for r in https_service.requests] == ["connection", "webbase"]
        quit_ready_window(run)
    else:
        box = end_with_box(run, MESSAGE_1 if resource == "connection" else MESSAGE_2)
        ended = time.monotonic()
        assert [r.resource for r in https_service.requests] == ["version", "connection", "webbase"][:bad_line]
        close_and_exit(run, box)

    # The refused line: its handshake, within the limit, and not one byte of
    # a request after it.
    shakes = https_service.handshakes
    assert len(shakes) == len(https_service.requests) + 1, shakes
    refused = shakes[bad_line]
    assert ended - refused.at <= LIMIT + SLACK
    assert refused.after == b"", refused


def test_a_redirect_from_https_to_http_is_never_followed(session, service, https_service, https_backoffice,
                                                         launcher):
    # The plain service of the other build listens on its own port; the
    # redirects point at its resources.
    plain = f"http://127.0.0.1:{service.port}"
    https_service.replies["version"] = Reply(status=302, headers=[("Location", plain + service.paths["version"])])
    https_service.replies["connection"] = Reply(status=301,
                                                headers=[("Location", plain + service.paths["connection"])])
    run = launcher.start(exe=HTTPS_EXE)
    box = end_with_box(run, MESSAGE_1)
    assert [r.resource for r in https_service.requests] == ["version", "connection"]
    assert service.requests == [], "a redirect was followed to plain HTTP"
    close_and_exit(run, box)
