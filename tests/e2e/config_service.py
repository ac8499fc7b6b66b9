"""The configuration web service the tests run against.

A real HTTP server on loopback that serves the three resources of the test
build's settings (tests/e2e/test-settings.ini) from what a test gives it, and
records every request exactly as it arrived on the wire.
"""
import os
import select
import socket
import struct
import sys
import threading
import time
from dataclasses import dataclass, field
from pathlib import Path
from urllib.parse import urlsplit

from wine_session import ROOT, built_settings, wait_until, worker_index

sys.path.insert(0, str(ROOT / "tools"))
import tovira_settings  # noqa: E402
from tovira_settings import scramble, scramble_text  # noqa: E402


def _settings_file():
    """scripts/build.sh writes the test exe's settings with a port of its own
    into build/test-settings.ini, and those of each worker's copy into
    build/test-settings-<n>.ini; TOVIRA_TEST_SETTINGS names another file."""
    if os.environ.get("TOVIRA_TEST_SETTINGS"):
        return Path(os.environ["TOVIRA_TEST_SETTINGS"])
    built = built_settings()
    if built.is_file() or worker_index():
        return built
    return Path(__file__).with_name("test-settings.ini")


SETTINGS = _settings_file()


def read_settings(path=SETTINGS):
    return tovira_settings.read_settings(path)


@dataclass
class Reply:
    status: int = 200
    body: bytes = b""
    headers: list = field(default_factory=list)  # [(name, value)]
    delay: float = 0.0      # seconds before the answer is sent
    hang: bool = False      # accept, read the request, never answer
    raw: bytes = None       # sent as it stands instead of an answer, then the line is closed
    version: str = "HTTP/1.1"
    length: bool = True     # a Content-Length of the body; without it the body ends with the line
    chunked: bool = False   # the body in chunks (Transfer-Encoding: chunked), no Content-Length
    chunk_size: int = None  # bytes in each chunk (default: the body in about three)
    reset_after: int = None  # after the head and this many body bytes the line is reset (RST)
    drip: str = None        # "head": the status line, then a header that never ends;
    #                         "body": the head, then the body one byte at a time;
    #                         "size-line" (chunked): the head and the first chunk, then
    #                         the next chunk's size line one byte at a time for ever
    drip_every: float = 0.25  # seconds between dripped bytes


class Request:
    """One request as it arrived: resource ("version", "connection", "webbase"
    or "other"), raw (the request line and headers), line, headers, target,
    at (time.monotonic() when the head was complete), extra, and hung_up (when
    the client was seen closing the line during a hang or a drip)."""

    def __init__(self, resource, raw, line, headers, target, extra=b"", at=0.0, hung_up=None):
        self.resource, self.raw, self.line, self.headers, self.target = resource, raw, line, headers, target
        self.at, self.hung_up = at, hung_up
        self._extra = extra
        self.closed = threading.Event()  # set once the line has ended (or the wait for it gave up)

    @property
    def extra(self) -> bytes:
        """Whatever the client sent after the head until the line ended (a
        body, if one was sent); waits for that end."""
        self.closed.wait(15)
        return self._extra

    def __repr__(self):
        return f"Request({self.resource!r}, {self.line!r})"


@dataclass
class Handshake:
    """One TLS handshake of a service started with `tls`."""
    ok: bool
    error: str = ""
    at: float = 0.0
    after: bytes = b""      # what arrived after a handshake that served no request


def _gone(conn):
    """True when the peer has closed the line (readable with nothing to read).
    On a TLS line the raw socket is peeked: an alert is not yet the end."""
    try:
        return socket.socket.recv(conn, 1, socket.MSG_PEEK) == b""
    except (BlockingIOError, InterruptedError):
        return False
    except OSError:
        return True


class ConfigService:
    """Serves version/connection/webbase; `replies` may be changed by a test."""

    def __init__(self, port=None, settings=None, tls=None):
        """tls: an ssl.SSLContext (server side) to serve HTTPS with, or a
        function of the number of TLS lines accepted before that returns one (every
        answer closes its line, so each request makes a handshake of its own)."""
        self.settings = settings or read_settings()
        self.key = int(self.settings["ScrambleKey"], 0)
        self.paths = {}
        for name, key in (("connection", "ConnectionInfoUrl"), ("webbase", "WebBaseUrl"),
                          ("version", "VersionUrl")):
            url = self.settings[key]
            parts = urlsplit(url)
            self.paths[name] = url[len(f"{parts.scheme}://{parts.netloc}"):]
        self.port = port or urlsplit(self.settings["VersionUrl"]).port
        self.tls = tls
        self.handshakes = []
        self._lines = 0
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
        return scramble_text(text, self.key)

    def unscramble_digits(self, target: str, resource: str) -> str:
        """The request number a target carries, revealed."""
        tail = target[len(self.paths[resource]):].encode("latin-1")
        return scramble(tail, self.key).decode("latin-1")

    # Server --------------------------------------------------------------
    def start(self):
        sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        try:
            sock.bind(("127.0.0.1", self.port))
            sock.listen(16)
        except OSError:
            sock.close()
            raise
        self._sock = sock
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

    def _handshake(self, conn):
        """The TLS handshake: the line and its record, or None when it failed."""
        conn.settimeout(10)
        with self._lock:
            number, self._lines = self._lines, self._lines + 1
        context = self.tls(number) if callable(self.tls) else self.tls
        try:
            tls = context.wrap_socket(conn, server_side=True)
        except (OSError, ValueError) as e:
            with self._lock:
                self.handshakes.append(Handshake(False, f"{type(e).__name__}: {e}", time.monotonic()))
            conn.close()
            return None
        shake = Handshake(True, at=time.monotonic())
        with self._lock:
            self.handshakes.append(shake)
        return tls, shake

    def _wait_gone(self, conn, seconds):
        """Waits up to `seconds` for the client to close the line; the time it did, or None."""
        end = time.monotonic() + seconds
        while not self._stop.is_set() and time.monotonic() < end:
            readable, _, _ = select.select([conn], [], [], 0.05)
            if readable:
                if _gone(conn):
                    return time.monotonic()
                time.sleep(0.05)
        return None

    def _drip(self, conn, data, every, forever):
        """Sends data a byte at a time (then single header bytes for ever, when
        `forever`); the time the client hung up, or None."""
        i = 0
        while not self._stop.is_set():
            if i < len(data):
                piece = data[i:i + 1]
                i += 1
            elif forever:
                piece = b"x"
            else:
                return None
            try:
                conn.sendall(piece)
            except OSError:
                return time.monotonic()
            gone = self._wait_gone(conn, every)
            if gone:
                return gone
        return None

    def _answer(self, conn, reply, request):
        if reply.raw is not None:
            conn.sendall(reply.raw)
            return
        reason = {200: "OK", 204: "No Content", 301: "Moved Permanently", 302: "Found",
                  304: "Not Modified", 401: "Unauthorized", 404: "Not Found",
                  500: "Internal Server Error"}.get(reply.status, "Status")
        status_line = f"{reply.version} {reply.status} {reason}"
        if reply.drip == "head":
            request.hung_up = self._drip(conn, (status_line + "\r\nX-Drip: ").encode("latin-1"),
                                         reply.drip_every, forever=True)
            return
        head = [status_line]
        names = {n.lower() for n, _ in reply.headers}
        head += [f"{n}: {v}" for n, v in reply.headers]
        no_body = reply.status in (204, 304)
        body = b"" if no_body else reply.body
        if reply.chunked:
            head.append("Transfer-Encoding: chunked")
            step = reply.chunk_size or max(1, min(4096, len(body) // 3 or 1))
            pieces = [body[i:i + step] for i in range(0, len(body), step)]
            if reply.drip == "size-line":
                conn.sendall(("\r\n".join(head + ["Transfer-Encoding: chunked", "Connection: close"])
                              + "\r\n\r\n").encode("latin-1") + b"%x\r\n%s\r\n" % (len(pieces[0]), pieces[0]))
                request.hung_up = self._drip(conn, b"1;", reply.drip_every, forever=True)
                return
            body = b"".join(b"%x\r\n%s\r\n" % (len(p), p) for p in pieces) + b"0\r\n\r\n"
        elif reply.length and "content-length" not in names and not no_body:
            head.append(f"Content-Length: {len(body)}")
        if "connection" not in names:
            head.append("Connection: close")
        head_bytes = ("\r\n".join(head) + "\r\n\r\n").encode("latin-1")
        if reply.drip == "body":
            conn.sendall(head_bytes)
            request.hung_up = self._drip(conn, body, reply.drip_every, forever=False)
            return
        if reply.reset_after is not None:
            conn.sendall(head_bytes + body[:reply.reset_after])
            # Linger 0: the close sends a reset instead of an orderly end.
            conn.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
            return
        conn.sendall(head_bytes + body)

    def _handle(self, conn):
        shake = None
        if self.tls is not None:
            done = self._handshake(conn)
            if done is None:
                return
            conn, shake = done
        conn.settimeout(10)
        data = b""
        request = None
        try:
            while b"\r\n\r\n" not in data:
                chunk = conn.recv(4096)
                if not chunk:
                    return
                data += chunk
            raw = data[: data.index(b"\r\n\r\n") + 4]
            extra = data[len(raw):]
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
                request = Request(resource, raw, line, headers, target, extra, time.monotonic())
                self.requests.append(request)
                reply = self.replies.get(resource, Reply(status=404, body=b"not found"))
            if reply.hang:
                request.hung_up = self._wait_gone(conn, 60)
                return
            if reply.delay:
                time.sleep(reply.delay)
            self._answer(conn, reply, request)
            if shake is None and reply.drip is None and reply.reset_after is None:
                # The answer is complete: the client reads it, then closes its
                # end. Whatever it sent after its head arrives before that close.
                conn.shutdown(socket.SHUT_WR)
                while True:
                    chunk = conn.recv(4096)
                    if not chunk:
                        break
                    request._extra += chunk
        except OSError:
            pass
        finally:
            if request is not None:
                request.closed.set()
            if shake is not None and b"\r\n\r\n" not in data:
                shake.after = data
            conn.close()


def serving(svc, connection_text=None):
    """Starts a configuration service (healthy, given a connection text),
    yields it and stops it."""
    def listening():
        try:
            svc.start()
            return True
        except OSError:
            return False

    # The port is this build's (and worker's) own; something else that holds
    # it for a while is waited for.
    wait_until(listening, 300, interval=0.5, what=f"port {svc.port} to be free")
    if connection_text is not None:
        svc.healthy(connection_text)
    try:
        yield svc
    finally:
        svc.stop()
