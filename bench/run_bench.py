#!/usr/bin/python3
"""Runs the launcher and its two floors in rounds, alternating, under Wine +
Xvfb against the tests' configuration service and a private PostgreSQL, and
prints min / median / max of each launcher/floor ratio.

The floors: the look-alike floor (bench/lookalike.cpp: the launcher's look,
none of its logic), against which the goals are set, and the bare floor
(bench/floor.cpp: the least program doing the work), whose ratios show what
the look costs.

Each round is one run of each program of the same kind, in rotating order:
an "esc" pair ends each program with Esc, an "enter" pair types credentials
and signs in with Enter on the browser choice, which starts the recorder at
the Chrome path. Times are taken outside the programs:
  start -> ready   from spawning `wine` to the service's answer to the web
                   base request (the last of the three);
  Esc -> gone      from the key to the end of the process;
  Enter -> browser from the key to a process of chrome.exe in /proc;
  browser -> gone  from that process to the end of the launcher;
  VmHWM            of the program's process once it is ready;
  threads          of that process then (each costs about 1 MB under Wine);
  major faults     pages it had to read from disk by then (a machine that
                   reclaims memory makes them, and with them noisy times).
Beside the load, the share of CPU time the host took (steal) during each
start: on a shared virtual machine it makes times noisy at a low load.
"""
import argparse
import json
import os
import statistics
import subprocess
import sys
import tempfile
import threading
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[1]
sys.path[:0] = [str(ROOT / "tests/e2e"), str(ROOT / "tools")]

from config_service import ConfigService, Reply, read_settings  # noqa: E402
from tovira_settings import key_byte  # noqa: E402
from launcher import CAPTION, Launcher  # noqa: E402
from wine_session import LAUNCHER_DIR, UPDATER, place_file, wait_until, WineSession  # noqa: E402
from update_support import (EXE_PATH, OLD_STAMP, NEW_STAMP, Signing, UpdateService, pids, reset_state,  # noqa: E402
                            updater_windows)

CHROME = r"C:\Program Files (x86)\Google\Chrome\Application\chrome.exe"
EDIT_KULADI, RB_CHROME = 108, 111
SIGNIN_SQL = """
CREATE OR REPLACE FUNCTION sp_B2bGiris(kuladi text, sifre text) RETURNS TABLE("Sonuc" text) AS $$
  SELECT 'OK|S-' || kuladi
$$ LANGUAGE sql;
"""


class KeepAliveService(ConfigService):
    """The tests' service, answering many requests on one connection, so
    that the count of connections shows whether a client keeps its own."""

    def __init__(self, settings):
        super().__init__(settings=settings)
        self.connections = 0

    def reset(self):
        with self._lock:
            self.requests = []
            self.connections = 0

    def _handle(self, conn):
        with self._lock:
            self.connections += 1
        conn.settimeout(10)
        data = b""
        try:
            while True:
                while b"\r\n\r\n" not in data:
                    chunk = conn.recv(4096)
                    if not chunk:
                        return
                    data += chunk
                end = data.index(b"\r\n\r\n") + 4
                raw, data = data[:end], data[end:]
                line = raw.decode("latin-1").split("\r\n")[0]
                target = line.split(" ")[1] if " " in line else ""
                resource = self._resource(target)
                reply = self.replies.get(resource, Reply(status=404, body=b"not found"))
                conn.sendall(f"HTTP/1.1 {reply.status} OK\r\nContent-Length: {len(reply.body)}\r\n\r\n".encode()
                             + reply.body)
                with self._lock:
                    self.requests.append(type("Seen", (), {"resource": resource, "raw": raw,
                                                           "at": time.monotonic()})())
        except OSError:
            pass
        finally:
            conn.close()


class ProcessWatch:
    """Notes the first moment a new process whose command line holds `word` shows in /proc."""

    def __init__(self, word):
        self.word = word.lower().encode()
        self.known = set(os.listdir("/proc"))
        self.seen = self.pid = None
        self._stop = False
        self._thread = threading.Thread(target=self._run, daemon=True)
        self._thread.start()

    def _run(self):
        while not self._stop and self.seen is None:
            for name in os.listdir("/proc"):
                if name in self.known or not name.isdigit():
                    continue
                try:
                    cmd = Path(f"/proc/{name}/cmdline").read_bytes().lower()
                except OSError:
                    continue
                # A new process shows its parent's line until it has exec'd: read again.
                if self.word in cmd:
                    self.pid = int(name)
                    self.seen = time.monotonic()
                    return
            time.sleep(0.0005)

    def stop(self):
        self._stop = True
        self._thread.join(5)


def package_of_another_stamp(source, target):
    """A package for the timed road: the bench's own build with its stamp
    changed in place. Only the download and the move are timed, so the
    bytes need not be a second build (the tests use real builds)."""
    data = Path(source).read_bytes()
    for encoding in ("ascii", "utf-16-le"):
        data = data.replace(OLD_STAMP.encode(encoding), NEW_STAMP.encode(encoding))
    Path(target).write_bytes(data)
    return Path(target)


def threads_and_major_faults(pid):
    """The process's thread count and its major page faults so far."""
    threads = len(os.listdir(f"/proc/{pid}/task"))
    # The fields after the command name, which may hold spaces, in its brackets.
    fields = Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
    return threads, int(fields[9])


def vm_hwm_kb(pid):
    for line in Path(f"/proc/{pid}/status").read_text().splitlines():
        if line.startswith("VmHWM:"):
            return int(line.split()[1])
    return 0


class Bench:
    def __init__(self, args):
        self.args = args
        self.settings = read_settings(Path(args.settings))
        self.key_high = key_byte(self.settings["ScrambleKey"])
        self.programs = {"launcher": Path(args.launcher).resolve(), "lookalike": Path(args.lookalike).resolve(),
                         "floor": Path(args.floor).resolve()}
        self.samples = {p: [] for p in self.programs}
        if args.updater:
            self.samples.update({"update": [], "download_floor": []})

    def floor_args(self):
        s = self.settings
        return [str(self.key_high), s["VersionUrl"], s["ConnectionInfoUrl"], s["WebBaseUrl"], CHROME,
                s["SignInProcedure"]]

    def one_run(self, program, kind):
        session, service = self.session, self.service
        folder = session.host_path(LAUNCHER_DIR)
        shutil_rm(session.host_path(r"C:\ToviraB2B"))
        folder.mkdir(parents=True, exist_ok=True)
        place_file(self.programs[program], folder / "ToviraB2b.exe")
        record = Path(str(self.chrome) + ".json")
        record.unlink(missing_ok=True)
        service.reset()
        run = Launcher(session)
        exe = str(folder / "ToviraB2b.exe")
        cmd = ["wine", exe] + (self.floor_args() if program != "launcher" else [])
        err = open(session.logs / f"{program}.stderr", "ab")
        load_at_spawn = load_now()
        cpu_at_spawn = cpu_times()
        t0 = time.monotonic()
        run.proc = subprocess.Popen(cmd, env=session.env, cwd=str(folder), stdin=subprocess.DEVNULL,
                                    stdout=subprocess.DEVNULL, stderr=err)
        gone = {}
        threading.Thread(target=lambda: (run.proc.wait(), gone.setdefault("at", time.monotonic())),
                         daemon=True).start()
        try:
            ready_at = wait_until(lambda: next((r.at for r in service.requests if r.resource == "webbase"), None),
                                  60, interval=0.002, what=f"{program}: the web base request")
            hwm = vm_hwm_kb(run.proc.pid)
            stolen = stolen_share(cpu_at_spawn, cpu_times())
            threads, major = threads_and_major_faults(run.proc.pid)
            # Absolute times too (CLOCK_MONOTONIC, as Wine's +timestamp), to lay a trace beside them.
            sample = {"kind": kind, "ready": ready_at - t0, "hwm_kb": hwm, "spawned_at": t0, "ready_at": ready_at,
                      "load": load_at_spawn, "threads": threads, "major_faults": major,
                      "stolen": stolen}
            run.wait_for_window(CAPTION)
            wait_until(lambda: run.main_window() and not run.boxes(), 30, what=f"{program}: ready window")
            if kind == "esc":
                run._focus_x()
                t1 = time.monotonic()
                session.xdotool("key", "Escape")
                wait_until(lambda: "at" in gone, 30, interval=0.002, what=f"{program} to end after Esc")
                sample["esc_gone"] = gone["at"] - t1
            else:
                run.wait_for_focus(EDIT_KULADI)
                run.type_text("ali")
                run.key("Tab")
                run.type_text("gizli")
                run.key("Tab", "Tab")
                run.wait_for_focus(RB_CHROME)
                run._focus_x()
                watch = ProcessWatch("chrome.exe")
                t1 = time.monotonic()
                session.xdotool("key", "Return")
                try:
                    wait_until(lambda: watch.seen, 30, interval=0.002, what=f"{program}: the browser to start")
                    wait_until(lambda: "at" in gone, 30, interval=0.002, what=f"{program} to end after the browser")
                except Exception:
                    note(f"{program}: boxes {run.boxes()}")
                    raise
                finally:
                    watch.stop()
                sample["enter_browser"] = watch.seen - t1
                sample["browser_gone"] = gone["at"] - watch.seen
                argv = json.loads(wait_until(lambda: record.exists() and record.read_text(encoding="utf-8"), 20,
                                             what="the browser's record"))["argv"]
                sample["browser_args"] = argv[1:]
            with service._lock:
                seen = [r for r in service.requests]
            sample["connections"] = service.connections
            sample["requests"] = len(seen)
            sample["request_bytes"] = [len(r.raw) for r in seen]
            return sample
        finally:
            if run.proc.poll() is None:
                run.proc.kill()
                run.proc.wait(10)
            wait_until(lambda: session.run_tool("readback.exe", "--pid-of", "ToviraB2b.exe").strip() in (b"[]", b""),
                       20, what="no program left")

    def run(self):
        with PrivatePostgres() as pg:
            text = (f"Driver={{PostgreSQL Unicode}};Server=127.0.0.1;Port={pg['port']};"
                    f"Database={pg['db']};Uid={pg['user']};")
            self.service = KeepAliveService(self.settings).start()
            self.service.healthy(text)
            self.session = WineSession(exe=self.programs["launcher"], tools=self.args.tools)
            try:
                self.session.start()
                self.chrome = self.session.host_path(CHROME)
                self.chrome.parent.mkdir(parents=True, exist_ok=True)
                self.chrome.write_bytes((Path(self.args.tools) / "recorder.exe").read_bytes())
                # One unmeasured run of each: the first start of a program in a prefix is slower.
                for program in self.programs:
                    self.one_run(program, "esc")
                if self.args.trace:
                    # One traced run of each kind and program, its Wine log kept.
                    self.session.env["WINEDEBUG"] = self.args.trace
                    for kind in ("esc", "enter"):
                        for program in self.programs:
                            log = self.session.logs / f"{program}.stderr"
                            log.unlink(missing_ok=True)
                            got = self.one_run(program, kind)
                            note(f"trace {program} {kind}: spawned {got['spawned_at']:.3f} ready {got['ready_at']:.3f}")
                            target = (Path(self.args.out).parent if self.args.out else Path(".")) / f"trace-{program}-{kind}.log"
                            target.parent.mkdir(parents=True, exist_ok=True)
                            target.write_bytes(log.read_bytes())
                            note(f"trace: {target}")
                    self.session.env["WINEDEBUG"] = "-all"
                for i in range(self.args.pairs):
                    # Each program first, second and last in turn.
                    names = list(self.programs)
                    order = names[i % len(names):] + names[:i % len(names)]
                    for kind in ("esc", "enter"):
                        for program in order:
                            self.samples[program].append(self.one_run(program, kind))
                    note(f"pair {i + 1}/{self.args.pairs} done (load {load_now():.1f})")
                    progress(f"pairs done: {i + 1}/{self.args.pairs}")
                if self.args.updater and self.args.update_rounds:
                    self.service.stop()
                    self.service = UpdateRoad(self, text).run()
            finally:
                self.session.stop()
                self.service.stop()
        return self.samples


def shutil_rm(path):
    import shutil
    shutil.rmtree(path, ignore_errors=True)


class PrivatePostgres:
    def __enter__(self):
        script = ROOT / "tests/support/postgres.sh"
        out = subprocess.run(["bash", "-c", f'source "{script}"; start_test_postgres >&2; '
                              'echo "$TOVIRA_PG_DIR $TOVIRA_PG_PORT $TOVIRA_PG_USER $TOVIRA_PG_DB"'],
                             check=True, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=120).stdout
        self.folder, port, user, db = out.decode().split()
        self.pg = {"port": port, "user": user, "db": db}
        subprocess.run(["psql", "-X", "-q", "-v", "ON_ERROR_STOP=1", "-h", "127.0.0.1", "-p", port, "-U", user,
                        "-d", db, "-c", SIGNIN_SQL], check=True, stdout=subprocess.DEVNULL, timeout=60)
        return self.pg

    def __exit__(self, *exc):
        script = ROOT / "tests/support/postgres.sh"
        subprocess.run(["bash", "-c", f'source "{script}"; TOVIRA_PG_DIR="{self.folder}" stop_test_postgres'],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120)


# The update road ---------------------------------------------------------------

# The package of the update road: the launcher with a newer stamp, padded to
# a size whose download takes long enough to give a rate, then signed.
PACKAGE_BYTES = 8 * 1000 * 1000


class Peak:
    """Polls a process until it ends: its peak working set (VmHWM), the
    first moment one of `files()` holds `size` bytes (the download written)
    and the moment it ended. Given a word instead of a pid, it follows the
    processes whose command line holds it (a short-lived one may come first)
    until none is left."""

    def __init__(self, pid, files, size, word=None):
        self.pid, self.files, self.size = pid, files, size
        self.word = word.lower().encode() if word else None
        self.hwm_kb, self.full, self.ended = 0, None, None
        self._gone = set()
        self._thread = threading.Thread(target=self._run, daemon=True)
        self._thread.start()

    def _written(self):
        for path in self.files():
            try:
                if path.stat().st_size >= self.size:
                    return True
            except OSError:
                pass
        return False

    def _next_pid(self):
        if not self.word:
            return None
        for name in os.listdir("/proc"):
            if not name.isdigit() or int(name) in self._gone:
                continue
            try:
                if self.word in Path(f"/proc/{name}/cmdline").read_bytes().lower():
                    return int(name)
            except OSError:
                continue
        return None

    def _hwm(self):
        """The process's VmHWM; None once it has ended (not yet reaped too);
        0 while its command line is not (or no longer) the word's."""
        try:
            status = Path(f"/proc/{self.pid}/status").read_text()
            hwm = next((int(line.split()[1]) for line in status.splitlines() if line.startswith("VmHWM:")), None)
            # Between Wine's loader stages, and in a child before its exec, the line is another's.
            if hwm is not None and self.word and self.word not in Path(f"/proc/{self.pid}/cmdline").read_bytes().lower():
                return 0
            return hwm
        except OSError:
            return None

    def _run(self):
        other_since = None
        while self.pid is not None:
            hwm = self._hwm()
            if hwm == 0:
                # A line that stays another's: a new launcher caught before its exec.
                other_since = other_since or time.monotonic()
                if time.monotonic() - other_since > 0.5:
                    hwm = None
            else:
                other_since = None
            if hwm is None:
                self._gone.add(self.pid)
                self.pid = self._next_pid()
                other_since = None
                continue
            self.hwm_kb = max(self.hwm_kb, hwm)
            if self.full is None and self._written():
                self.full = time.monotonic()
            time.sleep(0.0005)
        self.ended = time.monotonic()
        if self.full is None and self._written():
            self.full = self.ended  # at the latest

    def join(self, timeout):
        self._thread.join(timeout)


class UpdateRoad:
    """Rounds of the copied-exe update road against the download floor,
    alternating: the tree's launcher (the older build) hands off to the
    signed updater, which fetches the description and the package from the
    tests' configuration service, checks it, puts it in place and starts the
    new launcher. Times are taken outside the programs:
      hand-off -> new launcher ready  from the updater's process in /proc to
                                      the new launcher's web base request;
      updater's share                 from the hand-off to the updater's end,
                                      right after it started the new launcher
                                      (the wait for the older launcher to end
                                      included; "after the launcher ended"
                                      from the updater's version request);
      download                        from the package request's head at the
                                      service to the staged file holding every
                                      byte; the floor's the same, to its file;
      VmHWM                           the last reading before the process ended."""

    def __init__(self, bench, connection_text):
        self.bench, self.session = bench, bench.session
        args = bench.args
        self.updater_built = Path(args.updater).resolve()
        self.old = self.updater_built.with_name("ToviraB2b.exe")
        self.download_floor = Path(args.download_floor).resolve()
        self.work = Path(tempfile.mkdtemp(prefix="bench-update-"))
        self.service = UpdateService(settings=bench.settings)
        self.service.healthy(connection_text)
        firm = bench.settings["FirmCode"]
        users = self.session.host_path(r"C:\users")
        self.staging = [u / "AppData/Local/Tovira B2b" / f"Guncelleme-{firm}" / "indirilen" for u in users.iterdir()]

    def prepare(self):
        signing = Signing(self.work / "certs")
        self.updater = signing.sign(self.updater_built, self.work / "updater-signed.exe")
        newer = package_of_another_stamp(self.old, self.work / "newer.exe")
        with open(newer, "ab") as padded:
            padded.write(os.urandom(PACKAGE_BYTES - newer.stat().st_size - 16 * 1024))
        self.package = signing.sign(newer, self.work / "newer-signed.exe")
        self.size = self.package.stat().st_size
        self.service.publish(exe=self.package)
        self.url = self.service.base + EXE_PATH

    def staged_files(self):
        found = []
        for folder in self.staging:
            try:
                found += list(folder.iterdir())
            except OSError:
                pass
        return found

    def _reset(self):
        with self.service._lock:
            self.service.requests = []

    def _first(self, resource, nth=0):
        got = self.service.requests_for(resource)
        return got[nth].at if len(got) > nth else None

    def road_once(self):
        session = self.session
        shutil_rm(session.host_path(r"C:\ToviraB2B"))
        folder = session.host_path(LAUNCHER_DIR)
        folder.mkdir(parents=True, exist_ok=True)
        place_file(self.old, folder / "ToviraB2b.exe")
        place_file(self.updater, folder / UPDATER)
        reset_state(session)
        self._reset()
        # Its Windows path: the bench's own command line names the updater's file too.
        handoff = ProcessWatch("\\" + UPDATER)
        load, cpu = load_now(), cpu_times()
        err = open(session.logs / "update-road.stderr", "ab")
        old = subprocess.Popen(["wine", str(folder / "ToviraB2b.exe")], env=session.env, cwd=str(folder),
                               stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=err)
        try:
            wait_until(lambda: handoff.seen, 60, interval=0.002, what="the launcher's hand-off to the updater")
            peak = Peak(handoff.pid, self.staged_files, self.size, word="\\" + UPDATER)
            try:
                ready = wait_until(lambda: self._first("webbase"), 90, interval=0.002,
                                   what="the new launcher's web base request")
            except Exception:
                note(f"update road: the updater's windows {updater_windows(session)}")
                raise
            peak.join(30)
            assert peak.ended, "the updater did not end"
            fetching = self._first("version", 1)
            sample = {"kind": "update", "load": load, "stolen": stolen_share(cpu, cpu_times()),
                      "road": ready - handoff.seen, "updater": peak.ended - handoff.seen,
                      "updater_fetching": peak.ended - fetching, "bytes": self.size, "hwm_kb": peak.hwm_kb}
            if peak.full is None:
                note("update road: the staged package was not seen whole (its download not timed)")
            else:
                sample["download"] = peak.full - self._first("exe")
            assert (folder / "ToviraB2b.exe").read_bytes() == self.package.read_bytes(), "the package not in place"
            run = Launcher(session)
            wait_until(lambda: run.main_window() and not run.boxes(), 30, what="the new launcher's window")
            session.run_tool("readback.exe", "--close", run.main_window()["hwnd"])
            return sample
        finally:
            handoff.stop()
            if old.poll() is None:
                old.kill()
                old.wait(10)
            wait_until(lambda: not pids(session, "ToviraB2b.exe") and not pids(session, UPDATER), 30,
                       what="no launcher nor updater left")

    def floor_once(self):
        session = self.session
        folder = session.host_path(LAUNCHER_DIR)
        folder.mkdir(parents=True, exist_ok=True)
        target = folder / "indirilen.bin"
        target.unlink(missing_ok=True)
        self._reset()
        load, cpu = load_now(), cpu_times()
        err = open(session.logs / "download-floor.stderr", "ab")
        proc = subprocess.Popen(["wine", str(self.download_floor), self.url, LAUNCHER_DIR + "\\indirilen.bin"],
                                env=session.env, cwd=str(folder), stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=err)
        peak = Peak(proc.pid, lambda: [target], self.size)
        code = proc.wait(60)
        peak.join(10)
        assert code == 0 and target.stat().st_size == self.size, f"the download floor ended {code}"
        target.unlink()
        return {"kind": "download", "load": load, "stolen": stolen_share(cpu, cpu_times()),
                "download": peak.full - self._first("exe"), "bytes": self.size, "hwm_kb": peak.hwm_kb}

    def run(self):
        """The rounds, their samples in the bench's; returns the service, to be stopped."""
        self.service.start()
        try:
            self.prepare()
            # One unmeasured run of each: a program's first start in a prefix is slower.
            self.road_once()
            self.floor_once()
            rounds = self.bench.args.update_rounds
            for i in range(rounds):
                # Each program first in turn.
                for kind in (("road", "floor") if i % 2 == 0 else ("floor", "road")):
                    if kind == "road":
                        self.bench.samples["update"].append(self.road_once())
                    else:
                        self.bench.samples["download_floor"].append(self.floor_once())
                note(f"update round {i + 1}/{rounds} done (load {load_now():.1f})")
                progress(f"update rounds done: {i + 1}/{rounds}")
        finally:
            shutil_rm(self.work)
        return self.service


# The table -------------------------------------------------------------------

class Goal:
    """A row's goal and how its verdict is read from the row's medians.
    `keep`: a goal met already, shown so that a change does not lose it."""

    def __init__(self, text, met, keep=False):
        self.text, self.met, self.keep = text, met, keep

    def shown(self):
        return self.text + (" (keep)" if self.keep else "")


def ratio_at_most(limit, keep=False):
    return Goal(f"<= {limit:.2f}", lambda row: row["ratio"] <= limit, keep)


def difference_at_most(ms, keep=False):
    return Goal(f"<= floor + {ms} ms", lambda row: row["difference"] <= ms, keep)


# Against the look-alike floor.
GOALS = {
    "ready": ratio_at_most(1.05),
    "esc_gone": difference_at_most(50),
    "browser_gone": difference_at_most(50),
    "enter_browser": difference_at_most(3),
    "hwm_kb": ratio_at_most(1.00),
    # KB of 1000 bytes: the shipped, stripped exe.
    "size": Goal("<= 450 KB", lambda row: row["launcher"] <= 450_000),
    # One connection for the three requests, as the floor, and requests of the floor's size.
    "wire": Goal("as the floor", lambda row: row["connections"] <= 1.0 and row["bytes"] <= 1.10, keep=True),
    # Against the download floor: the updater's rate at least 0.9 of a plain WinHTTP download's.
    "download_rate": Goal(">= 0.90", lambda row: row["ratio"] >= 0.90),
}

LEGEND = """floor: the look-alike floor (the launcher's look, none of its logic), which the goals are set against;
"bare floor" rows: against the least program doing the work, showing what the look costs.
met / not met: the row's median (of the ratios, or of the differences in ms) against its goal.
(keep): a goal met already; the row is there so that a change does not lose it.
(shown): no goal; the row explains others (a thread costs about 1 MB; major faults slow a run).
as the floor: as many TCP connections as the floor (one for the three requests), requests within 1.10 x its bytes.
"update:" rows: the copied-exe update road, hand-off to the new launcher's window; the updater's download
against the download floor (a plain WinHTTP download of the same package to a file, in the same rounds)."""


def spread(values):
    return min(values), statistics.median(values), max(values)


def machine_load(samples, cores):
    """The 1-minute load average at each run, and a warning when the machine
    was busy enough to make the times doubtful. The benchmark itself keeps
    one or two cores busy; more than half the cores taken by others leaves
    Wine's processes waiting for a core."""
    loads = [s["load"] for runs in samples.values() for s in runs if "load" in s]
    if not loads:
        return None, None
    lo, med, hi = spread(loads)
    line = f"machine load (1-minute average) at the runs: {lo:.1f} / {med:.1f} / {hi:.1f} (min / median / max) on {cores} cores"
    limit = max(2.0, cores / 2)
    busy = sum(1 for x in loads if x > limit)
    warning = None
    if busy:
        warning = (f"WARNING: the load was above {limit:g} at {busy} of {len(loads)} runs: the times are doubtful; "
                   f"run again on a quieter machine, or compare only ratios of this run")
    # On a virtual machine the host may take cores away whatever the load says.
    stolen = [s["stolen"] for runs in samples.values() for s in runs if "stolen" in s]
    if stolen:
        lo, med, hi = spread([100 * x for x in stolen])
        line += f"\nCPU time taken by the host (steal) during the starts: {lo:.0f} / {med:.0f} / {hi:.0f} % (min / median / max)"
        if hi >= 10 and not warning:
            warning = (f"WARNING: the host took up to {hi:.0f} % of the CPU time during some starts: their times are "
                       "doubtful; compare only ratios of this run and prefer more pairs")
    return line, warning


def fault_warning(samples):
    """Pages read back from disk during a start make its time the disk's:
    a machine that reclaims memory between runs does that."""
    faults = [s["major_faults"] for runs in samples.values() for s in runs if "major_faults" in s]
    if not faults or statistics.median(faults) < 50:
        return None
    return (f"WARNING: the programs read a median of {statistics.median(faults):g} pages back from disk by ready "
            "(the machine reclaims memory between runs): the times are noisy; compare only ratios of this run "
            "and prefer more pairs")


def rows_of(samples, sizes):
    """Each row: name, launcher, floor, ratio text, goal, verdict. The goals
    are against the look-alike floor; the bare floor's rows have none."""
    rows = []
    lau, flo = samples["launcher"], samples["lookalike"]
    pairs = list(zip(lau, flo))

    def verdict(goal, row):
        return "met" if goal.met(row) else "NOT MET"

    def figure(name, key, unit, scale, kinds=("esc", "enter"), difference=False, against=pairs, goal=None):
        got = [(a[key], b[key]) for a, b in against if a["kind"] in kinds and key in a and key in b]
        if not got:
            return
        la = statistics.median(a for a, _ in got) * scale
        fl = statistics.median(b for _, b in got) * scale
        lo, med, hi = spread([a / b for a, b in got])
        d = statistics.median((a - b) * scale for a, b in got)
        extra = f"; median difference {d:+.0f} {unit}" if difference else ""
        shown = goal.shown() if goal else "(shown)"
        rows.append((name, f"{la:.1f} {unit}", f"{fl:.1f} {unit}", f"{lo:.2f} / {med:.2f} / {hi:.2f}{extra}",
                     shown, verdict(goal, {"ratio": med, "difference": d}) if goal else ""))

    figure("start -> window ready", "ready", "ms", 1000, goal=GOALS["ready"])
    figure("Esc -> process gone", "esc_gone", "ms", 1000, ("esc",), True, goal=GOALS["esc_gone"])
    figure("browser started -> process gone", "browser_gone", "ms", 1000, ("enter",), True,
           goal=GOALS["browser_gone"])
    figure("Enter -> browser started", "enter_browser", "ms", 1000, ("enter",), True, goal=GOALS["enter_browser"])
    figure("peak working set at ready (VmHWM)", "hwm_kb", "MB", 1 / 1024, goal=GOALS["hwm_kb"])
    for name, key in (("threads at ready", "threads"), ("major page faults by ready", "major_faults")):
        got = [(a[key], b[key]) for a, b in pairs if key in a and key in b]
        if got:
            rows.append((name, f"{statistics.median(a for a, _ in got):g}", f"{statistics.median(b for _, b in got):g}",
                         "", "(shown)", ""))
    if samples.get("floor"):
        bare = list(zip(lau, samples["floor"]))
        figure("start -> window ready, bare floor", "ready", "ms", 1000, against=bare)
        figure("Enter -> browser started, bare floor", "enter_browser", "ms", 1000, ("enter",), True, against=bare)
        figure("peak working set, bare floor", "hwm_kb", "MB", 1 / 1024, against=bare)
    goal = GOALS["size"]
    rows.append(("exe as shipped", f"{sizes['launcher']:,} B", f"{sizes['lookalike']:,} B",
                 f"{sizes['launcher'] / sizes['lookalike']:.2f}", goal.shown(),
                 verdict(goal, {"launcher": sizes["launcher"]})))

    def wire(s):
        conns = statistics.median(x["connections"] for x in s)
        sizes_ = [b for x in s for b in x["request_bytes"]]
        reqs = statistics.median(x["requests"] for x in s if x["kind"] == "esc")
        return conns, statistics.median(sizes_), f"{conns:g} / {min(sizes_)}-{max(sizes_)} B ({reqs:g} requests)"

    (lc, lb, lt), (fc, fb, ft) = wire(lau), wire(flo)
    # The request digits are random, 1 to 6 of them: bytes are compared by their medians.
    goal = GOALS["wire"]
    rows.append(("TCP connections / bytes per request", lt, ft, f"{lc / fc:.2f} / {lb / fb:.2f}", goal.shown(),
                 verdict(goal, {"connections": lc / fc, "bytes": lb / fb})))
    return rows + update_rows(samples)


def update_rows(samples):
    """The update road's rows: its times (no floor does that road), and the
    updater's download rate and peak working set against the download
    floor's of the same round."""
    road, floor = samples.get("update") or [], samples.get("download_floor") or []
    if not road:
        return []
    rows = []
    for name, key in (("update: hand-off -> new launcher ready", "road"),
                      ("update: updater's share (hand-off -> updater ended)", "updater"),
                      ("update: updater's share after the launcher ended", "updater_fetching")):
        values = [s[key] * 1000 for s in road if key in s]
        if values:
            lo, med, hi = spread(values)
            rows.append((name, f"{med:.1f} ms", "", f"min {lo:.0f} / max {hi:.0f} ms", "(shown)", ""))
    pairs = [(a, b) for a, b in zip(road, floor) if "download" in a and "download" in b]
    if not pairs:
        return rows
    rate = lambda s: s["bytes"] / s["download"] / 1e6  # noqa: E731
    # The same package both ways: the rates' ratio is the times' (and so rounds no further).
    lo, med, hi = spread([b["download"] / a["download"] * (a["bytes"] / b["bytes"]) for a, b in pairs])
    goal = GOALS["download_rate"]
    mb = pairs[0][0]["bytes"] / 1e6
    rows.append((f"update: download rate ({mb:.1f} MB on the loopback)", f"{statistics.median(rate(a) for a, _ in pairs):.1f} MB/s",
                 f"{statistics.median(rate(b) for _, b in pairs):.1f} MB/s", f"{lo:.2f} / {med:.2f} / {hi:.2f}",
                 goal.shown(), "met" if goal.met({"ratio": med}) else "NOT MET"))
    lo, med, hi = spread([a["hwm_kb"] / b["hwm_kb"] for a, b in pairs])
    rows.append(("update: peak working set (VmHWM), download floor", f"{statistics.median(a['hwm_kb'] for a, _ in pairs) / 1024:.1f} MB",
                 f"{statistics.median(b['hwm_kb'] for _, b in pairs) / 1024:.1f} MB", f"{lo:.2f} / {med:.2f} / {hi:.2f}",
                 "(shown)", ""))
    return rows


def table(samples, sizes, cores=None):
    rows = rows_of(samples, sizes)
    head = ("figure", "launcher (median)", "floor (median)", "ratio min / median / max", "goal", "verdict")
    widths = [max(len(str(r[i])) for r in rows + [head]) for i in range(len(head))]
    line = lambda r: "| " + " | ".join(str(c).ljust(w) for c, w in zip(r, widths)) + " |"
    out = [line(head), "|" + "|".join("-" * (w + 2) for w in widths) + "|"] + [line(r) for r in rows]
    out += ["", LEGEND]
    load, warning = machine_load(samples, cores or os.cpu_count() or 1)
    if load:
        out += ["", load]
    if warning:
        out += [warning]
    faults = fault_warning(samples)
    if faults:
        out += [faults]
    return "\n".join(out)


def cpu_times():
    """The machine's CPU times (USER_HZ ticks) from /proc/stat: the total and the steal."""
    fields = [int(x) for x in Path("/proc/stat").read_text().splitlines()[0].split()[1:]]
    return sum(fields[:8]), fields[7] if len(fields) > 7 else 0


def stolen_share(before, after):
    """The share of the machine's CPU time that the host took for others between two readings."""
    total = after[0] - before[0]
    return (after[1] - before[1]) / total if total > 0 else 0.0


def load_now():
    return float(Path("/proc/loadavg").read_text().split()[0])


# The screen gets the progress and the summary; the raw lines (each pair,
# the traces, what went wrong) go to --raw when given.
SCREEN = sys.stderr


def note(text):
    print(text, file=sys.stderr, flush=True)


def progress(text):
    if sys.stderr is SCREEN:
        return  # the note said it already
    if SCREEN.isatty():
        print("\r" + text, end="", file=SCREEN, flush=True)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--table-from", help="print the table of samples kept by an earlier run (its --out) and stop")
    ap.add_argument("--launcher")
    ap.add_argument("--floor", help="the bare floor")
    ap.add_argument("--lookalike", help="the look-alike floor")
    ap.add_argument("--tools", help="folder with readback.exe and recorder.exe")
    ap.add_argument("--settings", help="the settings file the launcher was built with")
    ap.add_argument("--pairs", type=int, default=15)
    ap.add_argument("--updater", help="the updater built beside the launcher (its ToviraB2b.exe is the older "
                    "launcher of the update road); without it no update rounds")
    ap.add_argument("--download-floor", help="the download floor (bench/download_floor.cpp)")
    ap.add_argument("--update-rounds", type=int, help="rounds of the update road (default: --pairs)")
    ap.add_argument("--out", help="write the samples as JSON here")
    ap.add_argument("--raw", help="append the raw output (each pair, traces, failures) to this file")
    ap.add_argument("--trace", help="WINEDEBUG channels of one traced run of each (e.g. +timestamp,+loaddll); "
                    "the logs go beside --out")
    args = ap.parse_args()
    if args.table_from:
        kept = json.loads(Path(args.table_from).read_text())
        print(table(kept["samples"], kept["sizes"], kept.get("cores")))
        return
    if not all((args.launcher, args.floor, args.lookalike, args.tools, args.settings)):
        ap.error("--launcher, --floor, --lookalike, --tools and --settings are needed for a run")
    if args.updater and not args.download_floor:
        ap.error("--updater needs --download-floor")
    if args.update_rounds is None:
        args.update_rounds = args.pairs
    if args.raw:
        sys.stderr = open(args.raw, "a", buffering=1)
    bench = Bench(args)
    note(f"load before the runs: {load_now():.1f} on {os.cpu_count()} cores")
    try:
        samples = bench.run()
    except BaseException:
        if args.raw:
            print(f"\nthe benchmark failed: {args.raw} says why", file=SCREEN)
        raise
    progress("\n")
    sizes = {p: path.stat().st_size for p, path in bench.programs.items()}
    if args.out:
        Path(args.out).write_text(json.dumps({"samples": samples, "sizes": sizes, "cores": os.cpu_count()},
                                             indent=1))
    if not args.pairs:
        return
    print(f"\nLauncher against the look-alike floor and the bare floor, {args.pairs} rounds of each kind "
          "(esc, enter), rotating" + (f"; {args.update_rounds} rounds of the update road against the download floor, "
                                      "alternating" if args.updater and args.update_rounds else "") + ":\n")
    print(table(samples, sizes))


if __name__ == "__main__":
    main()
