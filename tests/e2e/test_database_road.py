"""The database road under Wine: the OLE DB connection text through an ODBC
driver entry of the test's own registered under the SQL Server drivers'
names, and a back office whose database breaks in each way it can."""
import contextlib
import os
import re
import signal
import socket
import subprocess
import threading
import time
from pathlib import Path

import pytest

from config_service import read_settings
from database_support import children_of, process_figures, psql, wine_process
from helpers import error_box, free_port
from known_secrets import CONNECTION_PASSWORD as PASSWORD
from signin_support import PORTAL, WEB_BASE, expected_argv, opened_record, sign_in
from startup_support import SERVER_MESSAGE, end_with_box, close_and_exit, no_box_for
from launcher import EXE_NAME
from wine_session import ROOT, wait_until

USER_ERROR = "Girişte Hata Oluştu : Kullanıcı Hatası"

# The sign-in function of these tests, and the variants a broken back office
# may hold instead of it.
SIGNIN_OK = """
CREATE TABLE IF NOT EXISTS signin_calls (n serial, kuladi text, sifre text);
CREATE FUNCTION sp_B2bGiris(kuladi text, sifre text) RETURNS TABLE("Sonuc" text) AS $$
BEGIN
  INSERT INTO signin_calls (kuladi, sifre) VALUES (kuladi, sifre);
  IF kuladi = 'ali' AND sifre = 'gizli' THEN RETURN QUERY SELECT 'OK|S-ALI-1'::text;
  ELSE RETURN QUERY SELECT 'ERROR|Şifre hatalı'::text;
  END IF;
END $$ LANGUAGE plpgsql;
"""
DROP = "DROP FUNCTION IF EXISTS sp_B2bGiris(text, text);"


def answering(sonuc_sql):
    return f"""CREATE FUNCTION sp_B2bGiris(kuladi text, sifre text) RETURNS TABLE("Sonuc" text) AS $$
               BEGIN RETURN QUERY SELECT ({sonuc_sql})::text; END $$ LANGUAGE plpgsql;"""


def worker_suffix():
    return os.environ.get("PYTEST_XDIST_WORKER", "")


@pytest.fixture(scope="module")
def road_database(postgres):
    """A database of this module's own (and the worker's, when run in parallel)."""
    name = "road_e2e" + worker_suffix()
    psql(postgres, "-c", f"DROP DATABASE IF EXISTS {name} WITH (FORCE)", db=postgres["db"])
    psql(postgres, "-c", f"CREATE DATABASE {name}", db=postgres["db"])
    yield dict(postgres, name=name)
    psql(postgres, "-c", f"DROP DATABASE IF EXISTS {name} WITH (FORCE)", db=postgres["db"])


def odbc_text(db, port=None, database=None):
    return (f"Driver={{PostgreSQL Unicode}};Server=127.0.0.1;Port={port or db['port']};"
            f"Database={database or db['name']};Uid={db['user']};Pwd={PASSWORD};")


def sign_in_as_ali(launcher):
    run = launcher.start_ready()
    run.type_credentials("ali", "gizli")
    sign_in(run)
    return run


def signs_in(run, browsers, session_id="S-ALI-1"):
    """The program ends and Chrome got the portal's page of that session."""
    assert opened_record(run, browsers, "chrome", 1)["argv"][1:] == expected_argv("chrome", PORTAL + session_id)


def general_error(run, timeout=30):
    """The general error display: the failure's own text, the error icon; the window stays."""
    box = error_box(run, timeout)
    run.press_ok(box)
    assert run.is_running() and run.main_window() is not None
    return box["box_text"]


# ---------------------------------------------------------------- the OLE DB road

# What the common connection-string builder writes, and the same with the keys
# the Data Link dialog adds; Data Source is the stand-in's socket folder.
BUILDER = ("Provider={provider};Password={password};Persist Security Info=True;User ID={user};"
           "Initial Catalog={db};Data Source={source};Use Procedure for Prepare=1;Auto Translate=True;"
           "Packet Size=4096;Workstation ID=KASA1;Use Encryption for Data=False;"
           "Tag with column collation when possible=False")
BUILDER_MORE = BUILDER + ";Locale Identifier=1055;General Timeout=0;OLE DB Services=-2;Prompt=NoPrompt;Connect Timeout=15"
# A firm's service that leaves the provider to the connection component.
NO_PROVIDER = "Password={password};User ID={user};Initial Catalog={db};Data Source={source}"

PSQLODBC = "psqlodbcw.so"
MISSING = "/nonexistent/libmissing.so"


@pytest.fixture
def sql_server_standin(road_database, monkeypatch, tmp_path, session):
    """An odbcinst.ini of the test's own, its drivers named as given
    ({name: library}), for the launcher started next; and a socket folder
    where psqlODBC, which reaches only port 5432 without a Port keyword,
    finds the test server under that port's name."""
    socket_dir = psql(road_database, "-c", "SHOW unix_socket_directories", db=road_database["db"]).strip().split(",")[0]
    folder = tmp_path / "standin"
    (folder / "sock").mkdir(parents=True)
    (folder / "sock" / ".s.PGSQL.5432").symlink_to(Path(socket_dir) / f".s.PGSQL.{road_database['port']}")

    def register(drivers):
        ini = "".join(f"[{name}]\nDescription=test stand-in\nDriver={lib}\n\n" for name, lib in drivers.items())
        (folder / "odbcinst.ini").write_text(ini)
        monkeypatch.setitem(session.env, "ODBCSYSINI", str(folder))
        return str(folder / "sock")
    return register


@pytest.mark.parametrize("provider, drivers, template", [
    pytest.param("SQLOLEDB.1", {"SQL Server": PSQLODBC}, BUILDER, id="sqloledb-builder"),
    pytest.param("SQLOLEDB.1", {"SQL Server": PSQLODBC}, BUILDER_MORE, id="sqloledb-builder-more"),
    pytest.param("SQLNCLI11", {"SQL Server": PSQLODBC}, BUILDER_MORE, id="sqlncli11-falls-back"),
    pytest.param("MSOLEDBSQL19", {"SQL Server": MISSING, "ODBC Driver 17 for SQL Server": MISSING,
                                  "ODBC Driver 18 for SQL Server": PSQLODBC}, BUILDER, id="msoledbsql19-newest"),
    pytest.param("SQLNCLI", {"SQL Server Native Client 11.0": PSQLODBC, "SQL Server": MISSING}, BUILDER,
                 id="sqlncli-native-client"),
    pytest.param(None, {"SQL Server": PSQLODBC}, NO_PROVIDER, id="no-provider"),
])
def test_an_oledb_text_signs_in_through_the_sql_server_driver(service, road_database, sql_server_standin, launcher,
                                                              browsers, provider, drivers, template):
    psql(road_database, "-c", DROP + SIGNIN_OK, db=road_database["name"])
    source = sql_server_standin(drivers)
    service.healthy(template.format(provider=provider, password=PASSWORD, user=road_database["user"],
                                    db=road_database["name"], source=source), WEB_BASE)
    browsers.place("chrome", 1)
    signs_in(sign_in_as_ali(launcher), browsers)


@pytest.mark.parametrize("text", [
    pytest.param("Provider=MSDASQL;Data Source={source};User ID={user};Password={password}", id="msdasql"),
    pytest.param("Provider=MSDASQL Password={password};Data Source={source}", id="missing-semicolon"),
    pytest.param("Provider=SQLOLEDB.1;Data Source={source};Password={password};Unknown Key=1", id="unknown-key"),
])
def test_an_unusable_oledb_text_ends_with_the_server_message(service, road_database, sql_server_standin, launcher,
                                                             text):
    source = sql_server_standin({"SQL Server": PSQLODBC})
    service.healthy(text.format(source=source, user=road_database["user"], password=PASSWORD), WEB_BASE)
    launcher.start()
    close_and_exit(launcher, end_with_box(launcher, SERVER_MESSAGE))
    assert PASSWORD.encode() not in launcher.stderr()


# ---------------------------------------------------------------- a broken database

class Silent:
    """A port that accepts connections and never answers."""

    def __init__(self):
        self.sock = socket.socket()
        self.sock.bind(("127.0.0.1", 0))
        self.sock.listen(8)
        self.port = self.sock.getsockname()[1]
        self.held = []
        threading.Thread(target=self._accept, daemon=True).start()

    def _accept(self):
        while True:
            try:
                self.held.append(self.sock.accept()[0])
            except OSError:
                return

    def close(self):
        self.sock.close()
        for c in self.held:
            c.close()


@pytest.mark.parametrize("fault", ["down", "silent"])
def test_a_database_unreachable_at_the_handshake_ends_with_the_server_message(service, road_database, launcher,
                                                                               fault):
    silent = Silent() if fault == "silent" else None
    try:
        service.healthy(odbc_text(road_database, port=silent.port if silent else free_port()), WEB_BASE)
        launcher.start()
        # The login limit (15 s unless the text says otherwise) ends the silent one.
        close_and_exit(launcher, end_with_box(launcher, SERVER_MESSAGE))
    finally:
        if silent:
            silent.close()


LONG = 10_000


@pytest.mark.parametrize("function_sql, outcome", [
    pytest.param(None, ("error", "does not exist"), id="procedure-missing"),
    pytest.param("""CREATE FUNCTION sp_B2bGiris(kuladi text, sifre text) RETURNS TABLE("Sonuc" text) AS $$
                    BEGIN RAISE EXCEPTION 'Bakım çalışması sürüyor'; END $$ LANGUAGE plpgsql;""",
                 ("error", "Bakım çalışması sürüyor"), id="procedure-raises"),
    pytest.param("""CREATE FUNCTION sp_B2bGiris(kuladi text, sifre text) RETURNS void AS $$
                    BEGIN END $$ LANGUAGE plpgsql;""", ("error", "Sonuc"), id="no-sonuc-result-set"),
    pytest.param("""CREATE FUNCTION sp_B2bGiris(kuladi text, sifre text) RETURNS TABLE("Sonuc" text) AS $$
                    BEGIN RETURN; END $$ LANGUAGE plpgsql;""", ("message", USER_ERROR), id="no-row"),
    # A second field beyond the cut is not taken: OK launches with the
    # session id still empty, ERROR shows an empty reason, no bar does nothing.
    pytest.param(answering(f"'OK|' || repeat('s', {LONG - 3})"), ("launch", None), id="sonuc-10000-ok"),
    pytest.param(answering(f"'ERROR|' || repeat('r', {LONG - 6})"), ("message", "Girişte Hata Oluştu : "),
                 id="sonuc-10000-error"),
    pytest.param(answering(f"repeat('x', {LONG})"), ("nothing", None), id="sonuc-10000-no-bar"),
    pytest.param("""CREATE FUNCTION sp_B2bGiris(kuladi text, sifre text) RETURNS TABLE("Sonuc" text) AS $$
                    BEGIN PERFORM pg_sleep(20); RETURN QUERY SELECT 'OK|late'::text; END $$ LANGUAGE plpgsql;""",
                 # The server's statement timeout ends it at the limit (the
                 # launcher's own cancel, a moment later, gives the same code).
                 ("error", "[57014] ERROR: canceling statement due to"), id="slower-than-the-limit"),
])
def test_a_broken_procedure_ends_the_try_and_the_window_stays(service, road_database, launcher, browsers,
                                                              function_sql, outcome):
    psql(road_database, "-c", DROP + (function_sql or ""), db=road_database["name"])
    service.healthy(odbc_text(road_database), WEB_BASE)
    browsers.place("chrome", 1)
    run = sign_in_as_ali(launcher)
    kind, expected = outcome
    if kind == "error":
        # The test exe's procedure limit is 3 s.
        assert expected in general_error(run, timeout=40)
    elif kind == "message":
        box = run.wait_for_box("Tovira B2b")
        assert (box["box_text"], box["icon"]) == (expected, "none")
        run.press_ok(box)
    elif kind == "launch":
        signs_in(run, browsers, session_id="")
        return
    else:
        assert no_box_for(run, 3)
    assert run.is_running() and run.main_window() is not None
    assert browsers.records() == {}


# ---------------------------------------------------------------- a restart

class PrivatePostgres:
    """A server of the test's own, so that restarting it disturbs no other test."""

    def __init__(self):
        script = ROOT / "tests/support/postgres.sh"
        out = subprocess.run(["bash", "-c", f'source "{script}"; TOVIRA_PG_PORT= start_test_postgres >&2; '
                              'echo "$TOVIRA_PG_DIR $TOVIRA_PG_PORT $TOVIRA_PG_USER $TOVIRA_PG_DB"'],
                             check=True, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=120,
                             env={k: v for k, v in os.environ.items() if not k.startswith("TOVIRA_PG_")}).stdout
        self.dir, self.port, self.user, self.db = out.decode().split()
        self.info = {"port": self.port, "user": self.user, "db": self.db, "name": self.db}

    def pg_ctl(self, *args):
        run = ["runuser", "-u", "postgres", "--"] if os.geteuid() == 0 else []
        subprocess.run([*run, "/usr/lib/postgresql/15/bin/pg_ctl", "-D", f"{self.dir}/data", "-l",
                        f"{self.dir}/log", "-m", "fast", "-w", *args], check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=120)

    def restart(self):
        self.pg_ctl("restart")

    def stop(self):
        self.pg_ctl("stop")

    @contextlib.contextmanager
    def frozen(self):
        """The whole server stopped (SIGSTOP), its listener first, then every
        backend: a host that froze. Going on again when the block ends."""
        postmaster = int((Path(self.dir) / "data" / "postmaster.pid").read_text().split()[0])
        stopped = [postmaster]
        os.kill(postmaster, signal.SIGSTOP)
        try:
            for pid in children_of(postmaster):
                with contextlib.suppress(ProcessLookupError):
                    os.kill(pid, signal.SIGSTOP)
                    stopped.append(pid)
            yield
        finally:
            for pid in stopped:
                with contextlib.suppress(ProcessLookupError):
                    os.kill(pid, signal.SIGCONT)

    def remove(self):
        subprocess.run(["bash", "-c", f'source "{ROOT / "tests/support/postgres.sh"}"; '
                        f'TOVIRA_PG_DIR="{self.dir}" stop_test_postgres'],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120)


@pytest.fixture
def private_postgres():
    pg = PrivatePostgres()
    try:
        psql(pg.info, "-c", SIGNIN_OK, db=pg.db)
        yield pg
    finally:
        pg.remove()


def ready_on(pg, service, launcher, browsers):
    """The window ready for sign-in, its connection open to the private server."""
    service.healthy(odbc_text(pg.info), WEB_BASE)
    browsers.place("chrome", 1)
    run = launcher.start_ready()
    run.type_credentials("ali", "gizli")
    return run


def test_after_a_restart_the_next_try_connects_again_and_signs_in(service, private_postgres, launcher, browsers):
    pg = private_postgres
    run = ready_on(pg, service, launcher, browsers)
    pg.restart()
    # The try that meets the lost connection fails with the driver's words,
    # each phrase said once, also inside one diagnostic record.
    sign_in(run)
    text = general_error(run)
    phrases = [re.sub(r"^\[\w{5}\] ", "", line).rstrip(".; ") for line in text.replace("\r", "").split("\n")
               if line.strip()]
    assert len(phrases) == len(set(phrases)), text
    # The next one connects again with the same text and signs in.
    sign_in(run)
    signs_in(run, browsers)


def test_a_failed_reconnect_shows_masked_words_and_a_later_try_signs_in(service, private_postgres, launcher,
                                                                         browsers):
    pg = private_postgres
    run = ready_on(pg, service, launcher, browsers)
    pg.stop()
    sign_in(run)
    general_error(run)
    # Down still: the reconnect fails, and its words repeat nothing of the text.
    sign_in(run)
    text = general_error(run)
    for value in ("127.0.0.1", pg.port, pg.db, "PostgreSQL Unicode"):
        assert value not in text, text
    pg.restart()
    sign_in(run)
    signs_in(run, browsers)


# ---------------------------------------------------------------- a frozen host

SIGN_IN_LIMIT = int(read_settings()["SignInTimeout"])
# The limit, the moment before the launcher gives a call up, and room for a
# busy machine.
WITHIN = SIGN_IN_LIMIT + 5


def box_while_watching(run, timeout):
    """Waits for the general error display, asking the window meanwhile
    whether it answers; gives the box, the seconds until it came and the
    longest stretch the window did not answer."""
    started = time.monotonic()
    unanswered_since, longest = None, 0.0
    while time.monotonic() - started < timeout:
        windows = run.inspect()
        now = time.monotonic()
        if not all(w["responding"] for w in windows):
            unanswered_since = unanswered_since or now
            longest = max(longest, now - unanswered_since)
        else:
            unanswered_since = None
        box = next((w for w in windows if w["class"] == "#32770" and w["caption"] == "Tovira B2b"), None)
        if box:
            return box, now - started, longest
    raise AssertionError(f"no box within {timeout} s; the window did not answer for {longest:.1f} s")


def test_a_frozen_host_never_holds_the_window_past_the_limit(service, private_postgres, launcher, browsers):
    pg = private_postgres
    run = ready_on(pg, service, launcher, browsers)
    with pg.frozen():
        # The call, then the reconnect of the next try: each ends in the
        # general error display within the one limit, and the window answers
        # again right after.
        for what in ("the call", "the reconnect"):
            sign_in(run)
            box, took, unanswered = box_while_watching(run, timeout=120)
            print(f"frozen host, {what}: the box after {took:.1f} s, the window unanswering for "
                  f"{unanswered:.1f} s (limit {SIGN_IN_LIMIT} s)")
            assert took <= WITHIN, f"{what}: {took:.1f} s for a limit of {SIGN_IN_LIMIT} s"
            assert unanswered <= WITHIN, f"{what}: the window did not answer for {unanswered:.1f} s"
            assert box["icon"] == "error", box
            run.press_ok(box)
            assert run.is_running() and run.main_window() is not None
    # The host answers again: the next try signs in.
    sign_in(run)
    signs_in(run, browsers)


# The sign-in function of a host whose backends hang in the middle of a call:
# while `hang` says so, the backend stops itself (SIGSTOP from a program it
# runs, as a superuser may), where no cancel reaches it.
HANGING = SIGNIN_OK.replace("BEGIN\n", """BEGIN
  IF (SELECT hanging FROM hang) THEN COPY (SELECT 1) TO PROGRAM 'kill -STOP $PPID'; END IF;
""", 1)


def backends_of(pg, app_name):
    out = psql(pg.info, "-c", f"select pid from pg_stat_activity where application_name = '{app_name}'", db=pg.db)
    return [int(p) for p in out.split()]


def test_given_up_calls_do_not_pile_up_and_go_when_the_server_answers(service, private_postgres, launcher,
                                                                      browsers, session):
    pg = private_postgres
    psql(pg.info, "-c", "CREATE TABLE hang (hanging boolean); INSERT INTO hang VALUES (true);" + DROP + HANGING,
         db=pg.db)
    app_name = "tovira_pile_" + str(os.getpid())
    service.healthy(odbc_text(pg.info) + f"Pqopt={{application_name={app_name}}};", WEB_BASE)
    browsers.place("chrome", 1)
    run = launcher.start_ready()
    run.type_credentials("ali", "gizli")
    pid = wait_until(lambda: wine_process(session.prefix, EXE_NAME), 20, what="the launcher's host process")
    threads_before, _ = process_figures(pid)
    tries = int(os.environ.get("TOVIRA_PILE_TRIES", "6"))
    texts = []
    try:
        for _ in range(tries):
            started = time.monotonic()
            sign_in(run)
            box = run.wait_for_box("Tovira B2b", timeout=60)
            took = time.monotonic() - started
            assert took <= WITHIN, f"{took:.1f} s for a limit of {SIGN_IN_LIMIT} s"
            texts.append(box["box_text"])
            run.press_ok(box)
        threads, memory = process_figures(pid)
        connections = len(backends_of(pg, app_name))
        print(f"after {tries} tries against stopped backends: {threads} threads (at ready {threads_before}), "
              f"{memory:.1f} MB, {connections} server connections; the last box: {texts[-1]!r}")
        assert connections <= 3, f"{connections} server connections after {tries} tries"
        assert threads <= threads_before + 6, f"{threads} threads after {tries} tries, {threads_before} at ready"
        # Past the few calls still stuck, a try says so at once.
        assert "earlier calls" in texts[-1], texts[-1]
    finally:
        psql(pg.info, "-c", "UPDATE hang SET hanging = false", db=pg.db)
        for backend in backends_of(pg, app_name):
            with contextlib.suppress(ProcessLookupError):
                os.kill(backend, signal.SIGCONT)
    # The backends go on: what the given-up calls held is let go.
    wait_until(lambda: not backends_of(pg, app_name), 30, what="the given-up calls' server connections to go")
    wait_until(lambda: process_figures(pid)[0] <= threads_before + 1, 30, what="the given-up calls' threads to go")
    sign_in(run)
    signs_in(run, browsers)


def test_closing_the_window_while_a_given_up_call_waits_ends_the_program(service, private_postgres, launcher,
                                                                           browsers):
    pg = private_postgres
    psql(pg.info, "-c", "CREATE TABLE hang (hanging boolean); INSERT INTO hang VALUES (true);" + DROP + HANGING,
         db=pg.db)
    app_name = "tovira_close_" + str(os.getpid())
    service.healthy(odbc_text(pg.info) + f"Pqopt={{application_name={app_name}}};", WEB_BASE)
    run = launcher.start_ready()
    run.type_credentials("ali", "gizli")
    try:
        sign_in(run)
        box = run.wait_for_box("Tovira B2b", timeout=60)
        assert "given up" in box["box_text"], box["box_text"]
        run.press_ok(box)
        # Nothing at the end waits for the call still stuck.
        run.key("Escape")
        assert run.wait_exit(15) == 0
    finally:
        psql(pg.info, "-c", "UPDATE hang SET hanging = false", db=pg.db)
        for backend in backends_of(pg, app_name):
            with contextlib.suppress(ProcessLookupError):
                os.kill(backend, signal.SIGCONT)
