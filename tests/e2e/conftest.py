"""Fixtures of the tests that run the real exe under Wine (see wine_session.py
and launcher.py)."""
import os
import shutil
import subprocess

import pytest

from config_service import ConfigService, serving
from database_support import psql
from known_secrets import CONNECTION_PASSWORD
from launcher import Launcher
from signing_support import make_certificates
from wine_session import ROOT, WineSession, wait_until

# The support modules that hold fixtures: registered once for every test
# module, which imports from them only what it calls.
pytest_plugins = ["hostile_support", "signin_support", "startup_support", "tls_support"]


@pytest.fixture(scope="session")
def postgres():
    """The PostgreSQL the ODBC connection text names: TOVIRA_PG_* or a private
    one. Workers of one run share a given server, each in a database of its
    own, so that what one worker loads or counts never meets another's."""
    if os.environ.get("TOVIRA_PG_PORT"):
        given = {k: os.environ[f"TOVIRA_PG_{k.upper()}"] for k in ("port", "user", "db")}
        worker = os.environ.get("PYTEST_XDIST_WORKER")
        if not worker:
            yield given
            return
        own = dict(given, db=f"{given['db']}_{worker}")
        psql(given, "-c", f'DROP DATABASE IF EXISTS "{own["db"]}" WITH (FORCE)')
        psql(given, "-c", f'CREATE DATABASE "{own["db"]}"')
        try:
            yield own
        finally:
            psql(given, "-c", f'DROP DATABASE IF EXISTS "{own["db"]}" WITH (FORCE)')
        return
    script = ROOT / "tests/support/postgres.sh"
    out = subprocess.run(["bash", "-c", f'source "{script}"; start_test_postgres >&2; '
                          'echo "$TOVIRA_PG_DIR $TOVIRA_PG_PORT $TOVIRA_PG_USER $TOVIRA_PG_DB"'],
                         check=True, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=120).stdout
    folder, port, user, db = out.decode().split()
    try:
        yield {"port": port, "user": user, "db": db}
    finally:
        subprocess.run(["bash", "-c", f'source "{script}"; TOVIRA_PG_DIR="{folder}" stop_test_postgres'],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120)


@pytest.fixture(scope="session")
def connection_text(postgres):
    return (f"Driver={{PostgreSQL Unicode}};Server=127.0.0.1;Port={postgres['port']};"
            f"Database={postgres['db']};Uid={postgres['user']};Pwd={CONNECTION_PASSWORD};")


@pytest.fixture(scope="session")
def session():
    """Xvfb and a Wine prefix for the whole run, with the tests/wine tools in C:\\Tools."""
    s = WineSession()
    try:
        s.start()
        yield s
    finally:
        s.stop()


@pytest.fixture
def service(connection_text):
    """The configuration web service, healthy; a test may change `replies` before starting."""
    yield from serving(ConfigService(), connection_text)


@pytest.fixture
def launcher(session):
    """A launcher run in a clean prefix (no C:\\ToviraB2B); killed at the end if still running."""
    runs = []

    def make():
        run = Launcher(session)
        runs.append(run)
        return run

    first = make()
    first.new = make  # a second copy: launcher.new().start()
    try:
        yield first
    finally:
        for run in runs:
            run.kill(wait=False)
        first.kill()
        session.remove_placed()
        # Leave no launcher behind for the next test (the single-copy lock).
        wait_until(lambda: session.run_tool("readback.exe", "--pid-of", "ToviraB2b.exe").strip() in (b"[]", b""),
                   20, what="no launcher process left")


@pytest.fixture
def dpi(session):
    """Sets the prefix's LogPixels for the test (call dpi(144)); back to 96 afterwards."""
    def set_dpi(value):
        session.set_dpi(value)
    yield set_dpi
    if session.dpi != 96:
        session.set_dpi(96)


@pytest.fixture(scope="module")
def certificates(tmp_path_factory):
    """A test root and a code-signing certificate it issued, in a PFX with a password."""
    if not shutil.which("osslsigncode") or not shutil.which("openssl"):
        pytest.skip("osslsigncode and openssl are not installed")
    return make_certificates(tmp_path_factory.mktemp("certs"))
