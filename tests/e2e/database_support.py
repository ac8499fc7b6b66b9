"""The tests' PostgreSQL, asked with psql: the one helper every test module
uses for it."""
import fcntl
import os
import subprocess
import tempfile
from pathlib import Path


class PsqlError(subprocess.CalledProcessError):
    def __str__(self):
        return f"{super().__str__()}: {(self.stderr or '').strip()}"


def psql(pg, *args, sql=None, db=None, timeout=60):
    """Runs psql against the test PostgreSQL (pg: the `postgres` fixture's
    port, user, db; `db` names another database) and returns its unaligned,
    tuples-only output without the last line end. Fails on the first error."""
    cmd = ["psql", "-X", "-q", "-At", "-v", "ON_ERROR_STOP=1", "-h", "127.0.0.1", "-p", str(pg["port"]),
           "-U", pg["user"], "-d", db or pg["db"], *args]
    done = subprocess.run(cmd, input=sql, capture_output=True, text=True, timeout=timeout,
                          env=dict(os.environ, PGCONNECT_TIMEOUT="10"))
    if done.returncode != 0:
        raise PsqlError(done.returncode, cmd, done.stdout, done.stderr)
    return done.stdout.rstrip("\n")


def load_sql(pg, path):
    """Runs an SQL file. Workers that share one server take turns, since
    what such a file creates for the whole server (a role) would race."""
    lock = Path(tempfile.gettempdir()) / f"tovira-pg-{pg['port']}.lock"
    with open(lock, "a") as held:
        fcntl.flock(held, fcntl.LOCK_EX)
        return psql(pg, "-f", str(path))
