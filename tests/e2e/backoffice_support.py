"""The reference back office (demo/backoffice.py) started for a test: its
own process on the address of a settings file, its log in a file."""
import os
import socket
import subprocess

from config_service import read_settings
from wine_session import ROOT, wait_until

SCRAMBLE = os.environ.get("TOVIRA_SCRAMBLE_TOOL", str(ROOT / "build/native/tools/scramble"))
BACKOFFICE = ROOT / "demo/backoffice.py"
DESCRIBE = ROOT / "packaging/describe.py"


def port_of(settings):
    return int(read_settings(settings)["VersionUrl"].split("://", 1)[1].split("/", 1)[0].rsplit(":", 1)[1])


def start_office(settings, postgres, connection_text_file, log_path, extra=()):
    """The back office serving `settings`' addresses, its sessions and
    reports in `postgres`; returns its process once it listens."""
    port = port_of(settings)
    with open(log_path, "wb") as log:
        proc = subprocess.Popen(["/usr/bin/python3", str(BACKOFFICE), "--settings", str(settings),
                                 "--scramble", SCRAMBLE, "--connection-text-file", str(connection_text_file),
                                 *extra, "--", "-h", "127.0.0.1", "-p", str(postgres["port"]),
                                 "-U", postgres["user"], "-d", postgres["db"]],
                                stdout=subprocess.DEVNULL, stderr=log)

    # Its own line once it listens: another process on the port is not it.
    def up():
        if proc.poll() is not None:
            raise AssertionError(log_path.read_text())
        if "[back office] configuration service on" not in log_path.read_text(errors="replace"):
            return False
        with socket.socket() as s:
            return s.connect_ex(("127.0.0.1", port)) == 0

    wait_until(up, 20, what="the back office to listen")
    return proc


def stop_office(proc):
    proc.terminate()
    proc.wait(10)


def describe_folder(folder, base, stamp):
    """The ship build's own step: the description and the version text of a build's folder."""
    subprocess.run(["/usr/bin/python3", str(DESCRIBE), "--write", str(folder), "--url", f"{base}/Paket/",
                    "--stamp", stamp, "--name", folder.name], check=True, capture_output=True, timeout=60)
