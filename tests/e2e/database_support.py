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


def children_of(pid):
    """The process ids whose parent is `pid`."""
    found = []
    for entry in Path("/proc").iterdir():
        if entry.name.isdigit():
            try:
                stat = (entry / "stat").read_text()
            except OSError:
                continue
            if int(stat.rsplit(")", 1)[1].split()[1]) == pid:
                found.append(int(entry.name))
    return found


def wine_process(prefix, exe_name):
    """The host process of a Windows program running in that Wine prefix, or None."""
    for entry in Path("/proc").iterdir():
        if not entry.name.isdigit():
            continue
        try:
            cmdline = (entry / "cmdline").read_bytes()
            environ = (entry / "environ").read_bytes()
        except OSError:
            continue
        if exe_name.encode() in cmdline and f"WINEPREFIX={prefix}".encode() in environ.split(b"\0"):
            if b"wineserver" not in cmdline and not cmdline.startswith(b"wine\0"):
                return int(entry.name)
    return None


def process_figures(pid):
    """Threads and resident memory (MB) of a host process."""
    status = Path(f"/proc/{pid}/status").read_text()
    fields = dict(line.split(":", 1) for line in status.splitlines() if ":" in line)
    return int(fields["Threads"]), int(fields["VmRSS"].split()[0]) / 1024
