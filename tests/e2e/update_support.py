"""Helpers of the update road's tests: certificates and signed files made at
test time, the other builds of the launcher (real builds of other stamps), the configuration service that
also serves the package description and the packages, and the updater
placed beside the launcher and watched from outside."""
import hashlib
import json
import shutil
import subprocess
import threading
from urllib.parse import urlsplit
from pathlib import Path

from config_service import ConfigService, Reply
from helpers import run_ok
from launcher import CONTROL_IDS, Launcher
from signing_support import make_certificates
from wine_session import LAUNCHER_DIR, UPDATER, HarnessError, built_exe, wait_until

OLD_STAMP = "20160331"
NEW_STAMP = "20160401"
UPDATER_CAPTION = "Tovira B2b Güncelleme"
EXE_PATH = "/Paket/ToviraB2b-yeni.exe"
MSI_PATH = "/Paket/ToviraB2b-yeni.msi"
# Where the updater keeps its state and stages what it downloads.
STATE = r"C:\users\{user}\AppData\Local\Tovira B2b\Guncelleme-Brevanis"


def built_updater():
    """The updater of the launcher this worker runs, built beside it."""
    return built_exe().with_name(UPDATER)


class Signing:
    """The test signer (issued by the test root) and a signer of another
    firm (its own root), each a PFX; sign() writes a signed copy."""

    def __init__(self, folder):
        self.folder = Path(folder)
        made = make_certificates(self.folder)
        self.pfx, self.password = made["pfx"], made["password"]
        d = self.folder
        run_ok(["openssl", "req", "-newkey", "rsa:2048", "-nodes", "-keyout", "stranger.key", "-out", "stranger.csr",
             "-subj", "/CN=Baska Firma Signer"], cwd=d)
        run_ok(["openssl", "x509", "-req", "-in", "stranger.csr", "-CA", "other.pem", "-CAkey", "other.key",
             "-CAcreateserial", "-out", "stranger.pem", "-days", "2", "-extfile", "ext"], cwd=d)
        run_ok(["openssl", "pkcs12", "-export", "-out", "stranger.pfx", "-inkey", "stranger.key", "-in", "stranger.pem",
             "-passout", f"pass:{self.password}"], cwd=d)
        self.stranger = d / "stranger.pfx"

    def sign(self, source, target, pfx=None):
        target = Path(target)
        target.unlink(missing_ok=True)
        run_ok(["osslsigncode", "sign", "-pkcs12", str(pfx or self.pfx), "-pass", self.password, "-h", "sha256",
             "-n", "Tovira B2b", "-in", str(source), "-out", str(target)])
        return target


OLDER_STAMP = "20150101"
# The stamps scripts/build.sh builds each test launcher (and its updater) again with.
BUILT_STAMPS = (NEW_STAMP, OLDER_STAMP)


def stamped_build(source, stamp, name="ToviraB2b.exe"):
    """The real build of `stamp` made from the same settings as the launcher
    `source` (its folder's stamps/<stamp>/), `name` its launcher or its
    updater."""
    built = Path(source).parent / "stamps" / stamp / name
    if not built.is_file():
        raise HarnessError(f"no build of the stamp {stamp} beside {source} ({built}): scripts/build.sh "
                           f"builds the stamps {', '.join(BUILT_STAMPS)}")
    return built


def newer_launcher(source, target, stamp=NEW_STAMP):
    """The launcher of another build stamp, as a copy at `target`: the real
    build of that stamp from the same settings as `source`."""
    shutil.copy(stamped_build(source, stamp), target)
    return Path(target)


def stamped_updater(source, stamp=NEW_STAMP):
    """The updater of that same build (its version resource carries the stamp)."""
    return stamped_build(source, stamp, UPDATER)


def altered(source, target, at=0x1000):
    """A copy changed after signing: one byte (of the code, in an exe) flipped."""
    data = bytearray(Path(source).read_bytes())
    data[at] ^= 0x01
    Path(target).write_bytes(bytes(data))
    return Path(target)


def sha256(path):
    return hashlib.sha256(Path(path).read_bytes()).hexdigest()


class PausedReply(Reply):
    """A package whose first `at` bytes come at once and the rest one byte
    every `drip_every` seconds: a download that moves, shown at a steady
    place (for pictures)."""

    def __init__(self, body, at, drip_every=3.0):
        super().__init__(body=body, drip_every=drip_every)
        self.at = at


class HeldReply(Reply):
    """A package whose first `at` bytes come at once; the rest waits until
    the test calls release() (at most `hold` seconds): a download held at a
    known point while the test looks or plants something."""

    def __init__(self, body, at, hold=20.0):
        super().__init__(body=body)
        self.at, self.hold = at, hold
        self.started = threading.Event()
        self._release = threading.Event()

    def release(self):
        self._release.set()


class UpdateService(ConfigService):
    """The configuration service with the description (UpdateInfoUrl) and the
    packages beside the three resources."""

    def __init__(self, **kw):
        super().__init__(**kw)
        url = self.settings["UpdateInfoUrl"]
        parts = urlsplit(url)
        base = f"{parts.scheme}://{parts.netloc}"
        self.base = base
        self.paths["update"] = url[len(base):]
        self.paths["exe"] = EXE_PATH
        self.paths["msi"] = MSI_PATH

    def _answer(self, conn, reply, request):
        if not isinstance(reply, (PausedReply, HeldReply)):
            return super()._answer(conn, reply, request)
        head = f"HTTP/1.1 200 OK\r\nContent-Length: {len(reply.body)}\r\nConnection: close\r\n\r\n"
        conn.sendall(head.encode("latin-1") + reply.body[:reply.at])
        if isinstance(reply, HeldReply):
            reply.started.set()
            reply._release.wait(reply.hold)
            conn.sendall(reply.body[reply.at:])
            return
        request.hung_up = self._drip(conn, reply.body[reply.at:], reply.drip_every, forever=False)

    def publish(self, version=NEW_STAMP, exe=None, msi=None, description=None, **changes):
        """The version text, the description of the given packages (paths on
        the host) and the packages themselves. `changes` overrides lines of
        the description (ExeSha256="..."); `description` replaces it whole."""
        self.replies["version"] = Reply(body=version.encode())
        lines = {"Version": version}
        for kind, path, where in (("Exe", exe, EXE_PATH), ("Msi", msi, MSI_PATH)):
            if path is None:
                continue
            body = Path(path).read_bytes()
            lines.update({f"{kind}Url": self.base + where, f"{kind}Size": str(len(body)),
                          f"{kind}Sha256": sha256(path)})
            self.replies[kind.lower()] = Reply(body=body)
        lines.update(changes)
        text = description if description is not None else "".join(f"{k}={v}\r\n" for k, v in lines.items())
        self.replies["update"] = Reply(body=text.encode("cp1254"))
        return text


def place_updater(session, updater):
    """The real updater beside the launcher; remove_updater takes it away
    again, so that no later test's hand-off meets it."""
    folder = session.host_path(LAUNCHER_DIR)
    folder.mkdir(parents=True, exist_ok=True)
    shutil.copy(updater, folder / UPDATER)


def remove_updater(session):
    """Ends what the road started (see end_road) and takes the updater away."""
    end_road(session)
    (session.host_path(LAUNCHER_DIR) / UPDATER).unlink(missing_ok=True)


# Every program an update road can start: the updater, Windows Installer and
# the launcher the updater started.
ROAD_PROGRAMS = (UPDATER, "msiexec.exe", "ToviraB2b.exe")


def end_road(session):
    """Ends every process of the road, whoever started it (the launcher the
    updater started holds the single-copy lock a later updater waits for),
    and waits until none is left."""
    for name in ROAD_PROGRAMS:
        session.run_tool("readback.exe", "--end", name)
    wait_until(lambda: not any(pids(session, name) for name in ROAD_PROGRAMS), 30, what="the road's processes to end")


def updater_windows(session):
    return [w for w in session.inspect(UPDATER)["windows"]]


def updater_box(session, timeout=60):
    """The updater's message box: its text, once it shows."""
    def box():
        for w in updater_windows(session):
            if w["class"] == "#32770":
                session.saw_box(w)
                return w
        return None
    return wait_until(box, timeout, interval=0.3, what="the updater's message")


def pids(session, name):
    out = session.run_tool("readback.exe", "--pid-of", name).strip()
    return json.loads(out or b"[]")


def wait_updater_gone(session, timeout=60):
    wait_until(lambda: not pids(session, UPDATER), timeout, what="the updater to end")


def new_run(session, timeout=60):
    """The launcher the updater started, once its login window is ready:
    found by its window, not by a process of ours. A message of the updater
    instead fails at once with its text."""
    run = Launcher(session)

    def ready():
        for w in updater_windows(session):
            if w["class"] == "#32770":
                raise AssertionError(f"the updater said: {w['box_text']}")
        return run.main_window() and not run.boxes()
    wait_until(ready, timeout, interval=0.3, what="the new launcher's window")
    return run


def ready_for_keys(run, service, handed_off_after):
    """Waits until the new launcher has done its handshake (the service's
    requests after the updater's first `handed_off_after`) and its window
    is in front with the user name box focused: keys typed before that go
    elsewhere on a loaded machine."""
    wait_until(lambda: [r.resource for r in service.requests][handed_off_after:] == ["version", "connection",
                                                                                     "webbase"],
               60, what="the new launcher's handshake")
    user_box = CONTROL_IDS["EDIT_KULADI"]
    run.click(run.control(user_box))
    wait_until(lambda: (run.main_window() or {}).get("foreground") and (run.focused() or {}).get("id") == user_box,
               60, interval=0.3, what="the new launcher's window in front, its user name box focused")


def state_folder(session):
    users = session.host_path(r"C:\users")
    for user in users.iterdir():
        folder = user / "AppData/Local/Tovira B2b/Guncelleme-Brevanis"
        if folder.exists():
            return folder
    return None


def left_files(session):
    """What the updater left of its downloads (staged packages, files beside
    the launcher), by host path."""
    found = []
    state = state_folder(session)
    if state and (state / "indirilen").exists():
        found += list((state / "indirilen").iterdir())
    found += list(session.host_path(LAUNCHER_DIR).glob("*.yeni"))
    return found


def updater_copy_path(session):
    """Where the updater of a package-installed launcher runs the install from:
    its copy in its state folder (a Windows path)."""
    user = next(p.name for p in session.host_path(r"C:\users").iterdir() if p.name != "Public")
    return STATE.format(user=user) + "\\" + UPDATER


def reset_state(session):
    state = state_folder(session)
    if state:
        shutil.rmtree(state, ignore_errors=True)


def start_updater(session, *arguments):
    """Starts the updater beside the launcher as the launcher does, with the
    parameters text given (the access word among them); returns its Popen."""
    folder = session.host_path(LAUNCHER_DIR)
    err = open(session.logs / "updater.stderr", "ab")
    return subprocess.Popen(["wine", str(folder / UPDATER), *arguments], env=session.env, cwd=str(folder),
                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=err)


def close_box(session, box):
    ok = next(c for c in box["controls"] if c["class"] == "Button")
    session.press(ok["hwnd"])
