"""What the tests of a hostile world share beyond the Wine session: a data folder
on a small file system that can be filled, a database backend of the
launcher's that can be stopped from outside, a share and drive letters
mapped to folders of the prefix."""
import contextlib
import errno
import os
import signal
import subprocess
import uuid

import pytest

from database_support import psql
from known_secrets import CONNECTION_PASSWORD
from wine_session import wait_until


@contextlib.contextmanager
def small_file_system(path, size_kib=64):
    """A tmpfs of `size_kib` mounted on `path` (made when missing) while the
    block runs; root only."""
    path.mkdir(parents=True, exist_ok=True)
    subprocess.run(["mount", "-t", "tmpfs", "-o", f"size={size_kib}k,mode=0777", "tmpfs", str(path)], check=True,
                   timeout=30)
    try:
        yield path
    finally:
        subprocess.run(["umount", "-l", str(path)], check=False, timeout=30)


def fill(folder, name="filler"):
    """Writes into `folder` until its file system is full."""
    with open(folder / name, "wb", buffering=0) as out:
        try:
            while True:
                out.write(b"\0" * 4096)
        except OSError as error:
            assert error.errno == errno.ENOSPC, error
    with open(folder / (name + "-tail"), "wb", buffering=0) as out:
        try:
            while True:
                out.write(b"\0")
        except OSError as error:
            assert error.errno == errno.ENOSPC, error


class StoppableBackend:
    """The database the launcher signs in against, in a database of its own,
    whose launcher session is told apart by its application name."""

    SIGNIN = """CREATE OR REPLACE FUNCTION sp_B2bGiris(kuladi text, sifre text) RETURNS TABLE("Sonuc" text) AS $$
                BEGIN
                  IF kuladi = 'ali' AND sifre = 'gizli' THEN RETURN QUERY SELECT 'OK|S-ALI-1'::text;
                  ELSE RETURN QUERY SELECT 'ERROR|Şifre hatalı'::text; END IF;
                END $$ LANGUAGE plpgsql;"""

    def __init__(self, pg):
        self.pg = dict(pg, db=pg["db"] + "_stopped")
        self.app_name = "tovira_stop_" + uuid.uuid4().hex[:10]
        self.stopped = []
        psql(pg, "-c", f'DROP DATABASE IF EXISTS "{self.pg["db"]}" WITH (FORCE)')
        psql(pg, "-c", f'CREATE DATABASE "{self.pg["db"]}"')
        psql(self.pg, "-c", self.SIGNIN)
        self.admin = pg

    def connection_text(self):
        pg = self.pg
        return (f"Driver={{PostgreSQL Unicode}};Server=127.0.0.1;Port={pg['port']};Database={pg['db']};"
                f"Uid={pg['user']};Pwd={CONNECTION_PASSWORD};Pqopt={{application_name={self.app_name}}};")

    def backend_pids(self):
        out = psql(self.admin, "-c", "select pid from pg_stat_activity "
                   f"where application_name = '{self.app_name}'")
        return [int(p) for p in out.split()]

    def stop(self):
        """Stops the launcher's backend process (SIGSTOP); returns its pid."""
        (pid,) = wait_until(self.backend_pids, 20, what="the launcher's backend")
        os.kill(pid, signal.SIGSTOP)
        self.stopped.append(pid)
        return pid

    def resume(self):
        for pid in self.stopped:
            with contextlib.suppress(ProcessLookupError):
                os.kill(pid, signal.SIGCONT)
        self.stopped.clear()

    def remove(self):
        self.resume()
        psql(self.admin, "-c", f'DROP DATABASE IF EXISTS "{self.pg["db"]}" WITH (FORCE)')


@pytest.fixture
def share(session):
    r"""\\sunucu\paylasim, a host folder of the session's own; gone at the end.
    Wine maps \\server\share to the prefix's dosdevices/unc/server/share."""
    host = session.tmp / "paylasim"
    host.mkdir()
    unc = session.prefix / "dosdevices" / "unc"
    link = unc / "sunucu" / "paylasim"
    link.parent.mkdir(parents=True, exist_ok=True)
    link.symlink_to(host)
    yield host
    link.unlink()
    subprocess.run(["rm", "-rf", str(host), str(unc / "sunucu")], check=True)


@contextlib.contextmanager
def drive_letter(session, letter, host):
    """The drive `letter` mapped to the host folder `host` while the block
    runs, as a mapped network drive or subst gives one. Wine names a file by
    the drive whose folder holds it most closely, so a program started by
    its host path below `host` sees itself on that letter."""
    link = session.prefix / "dosdevices" / (letter.lower() + ":")
    link.symlink_to(host)
    try:
        yield letter.upper() + ":"
    finally:
        link.unlink()
