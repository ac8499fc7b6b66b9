"""The configuration web service the tests run against.

A real HTTP server on loopback that serves the three resources of the test
build's settings (tests/e2e/test-settings.ini) from what a test gives it, and
records every request exactly as it arrived on the wire.
"""
import os
import socket
import threading
import time
from dataclasses import dataclass, field
from pathlib import Path

# scripts/build.sh writes the test exe's settings with a port of its run's own
# into build/test-settings.ini; TOVIRA_TEST_SETTINGS names another file.
_BUILT = Path(__file__).resolve().parents[2] / "build" / "test-settings.ini"
SETTINGS = Path(os.environ.get("TOVIRA_TEST_SETTINGS")
                or (_BUILT if _BUILT.is_file() else Path(__file__).with_name("test-settings.ini")))


def read_settings(path=SETTINGS):
    values = {}
    data = path.read_bytes()
    try:  # as the build reads it: UTF-8, or else Windows-1254 bytes
        text = data.decode("utf-8-sig")
    except UnicodeDecodeError:
        text = data.decode("cp1254")
    for line in text.splitlines():
        line = line.strip()
        if not line or line.startswith((";", "#", "[")):
            continue
        key, _, value = line.partition("=")
        values[key.strip()] = value.strip()
    return values


def scramble(data: bytes, key: int) -> bytes:
    h = (key >> 8) & 0xFF
    return bytes(b ^ h for b in data)


@dataclass
class Reply:
    status: int = 200
    body: bytes = b""
    headers: list = field(default_factory=list)  # [(name, value)]
    delay: float = 0.0      # seconds before the answer is sent
    hang: bool = False      # accept, read the request, never answer
    raw: bytes = None       # sent as it stands instead of an answer, then the line is closed


@dataclass
class Request:
    resource: str   # "version", "connection", "webbase" or "other"
    raw: bytes      # the request line and headers as received
    line: str
    headers: list
    target: str
    extra: bytes = b""      # whatever arrived after the headers (a body, if one was sent)
    at: float = 0.0         # time.monotonic() when the request was complete


class ConfigService:
    """Serves version/connection/webbase; `replies` may be changed by a test."""

    def __init__(self, port=None, settings=None):
        self.settings = settings or read_settings()
        self.key = int(self.settings["ScrambleKey"], 0)
        self.paths = {}
        for name, key in (("connection", "ConnectionInfoUrl"), ("webbase", "WebBaseUrl"),
                          ("version", "VersionUrl")):
            url = self.settings[key]
            self.paths[name] = url[url.index("/", len("http://")):]
        host_port = self.settings["VersionUrl"].split("/")[2]
        self.port = port or int(host_port.split(":")[1])
        self.replies = {}
        self.requests = []
        self._lock = threading.Lock()
        self._sock = None
        self._threads = []
        self._stop = threading.Event()

    # Replies -------------------------------------------------------------
    def healthy(self, connection_text: str, web_base: str = "http://portal.test"):
        """The service as it should be: current version, both texts scrambled."""
        self.replies = {
            "version": Reply(body=self.settings["BuildStamp"].encode()),
            "connection": Reply(body=self.scrambled(connection_text)),
            "webbase": Reply(body=self.scrambled(web_base)),
        }
        return self

    def scrambled(self, text: str) -> bytes:
        return scramble(text.encode("cp1254"), self.key)

    def unscramble_digits(self, target: str, resource: str) -> str:
        """The request number a target carries, revealed."""
        tail = target[len(self.paths[resource]):].encode("latin-1")
        return scramble(tail, self.key).decode("latin-1")

    # Server --------------------------------------------------------------
    def start(self):
        self._sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self._sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self._sock.bind(("127.0.0.1", self.port))
        self._sock.listen(16)
        self._sock.settimeout(0.2)
        t = threading.Thread(target=self._serve, daemon=True)
        t.start()
        self._threads.append(t)
        return self

    def stop(self):
        self._stop.set()
        for t in self._threads:
            t.join(timeout=2)
        if self._sock:
            self._sock.close()

    def __enter__(self):
        return self.start()

    def __exit__(self, *exc):
        self.stop()

    def requests_for(self, resource):
        with self._lock:
            return [r for r in self.requests if r.resource == resource]

    def _serve(self):
        while not self._stop.is_set():
            try:
                conn, _ = self._sock.accept()
            except socket.timeout:
                continue
            except OSError:
                return
            threading.Thread(target=self._handle, args=(conn,), daemon=True).start()

    def _resource(self, target):
        for name, path in self.paths.items():
            if target.startswith(path):
                return name
        return "other"

    def _handle(self, conn):
        conn.settimeout(10)
        data = b""
        try:
            while b"\r\n\r\n" not in data:
                chunk = conn.recv(4096)
                if not chunk:
                    return
                data += chunk
            raw = data[: data.index(b"\r\n\r\n") + 4]
            # A body would follow at once; a short wait catches it.
            conn.settimeout(0.2)
            extra = data[len(raw):]
            try:
                while True:
                    chunk = conn.recv(4096)
                    if not chunk:
                        break
                    extra += chunk
            except (socket.timeout, OSError):
                pass
            conn.settimeout(10)
            lines = raw.decode("latin-1").split("\r\n")
            line = lines[0]
            headers = []
            for h in lines[1:]:
                if h:
                    name, _, value = h.partition(":")
                    headers.append((name.strip(), value.strip()))
            target = line.split(" ")[1] if " " in line else ""
            resource = self._resource(target)
            with self._lock:
                self.requests.append(Request(resource, raw, line, headers, target, extra, time.monotonic()))
                reply = self.replies.get(resource, Reply(status=404, body=b"not found"))
            if reply.hang:
                self._stop.wait(60)
                return
            if reply.delay:
                time.sleep(reply.delay)
            if reply.raw is not None:
                conn.sendall(reply.raw)
                return
            reason = {200: "OK", 204: "No Content", 301: "Moved Permanently", 302: "Found",
                      304: "Not Modified", 404: "Not Found", 500: "Internal Server Error"}.get(reply.status, "Status")
            head = [f"HTTP/1.1 {reply.status} {reason}"]
            names = {n.lower() for n, _ in reply.headers}
            head += [f"{n}: {v}" for n, v in reply.headers]
            if "content-length" not in names and reply.status not in (204, 304):
                head.append(f"Content-Length: {len(reply.body)}")
            head.append("Connection: close")
            conn.sendall(("\r\n".join(head) + "\r\n\r\n").encode("latin-1") +
                         (b"" if reply.status in (204, 304) else reply.body))
        except OSError:
            pass
        finally:
            conn.close()
