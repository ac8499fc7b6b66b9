"""A front before the configuration service that keeps its lines alive, as
Apache and nginx do, and that can close a line right after reading a
request, as such a server does when its keep-alive time runs out just as
the request arrives.

The front listens on the port the launcher asks (the settings' own) and
hands each request on, on a line of its own, to the service behind it,
whose answer it sends back with `Connection: keep-alive`. `drop(attempt)`
decides for each request as it arrives: None hands it on, "close" ends the
line with an orderly close, "reset" with a reset (RST). `attempts` keeps
every request in order: the line it came on (numbered from 0), its place on
that line (0 for the first), its bytes, and whether it was dropped.
"""
import socket
import struct
from dataclasses import dataclass

from config_service import ConfigService


@dataclass
class Attempt:
    line: int
    index: int
    raw: bytes
    dropped: str = None

    @property
    def target(self):
        return self.raw.split(b" ")[1].decode("latin-1")


class KeepAliveFront(ConfigService):
    """Listens and accepts as the service does (on the settings' port); its
    lines are its own."""

    def __init__(self, upstream_port, drop=None):
        super().__init__()
        self.upstream_port = upstream_port
        self.drop = drop or (lambda attempt: None)
        self.attempts = []
        self._line_count = 0

    def _handle(self, conn):
        with self._lock:
            line, self._line_count = self._line_count, self._line_count + 1
        conn.settimeout(30)
        data = b""
        try:
            for index in range(100):
                while b"\r\n\r\n" not in data:
                    chunk = conn.recv(4096)
                    if not chunk:
                        return
                    data += chunk
                end = data.index(b"\r\n\r\n") + 4
                attempt = Attempt(line, index, data[:end])
                data = data[end:]
                attempt.dropped = self.drop(attempt)
                with self._lock:
                    self.attempts.append(attempt)
                if attempt.dropped == "reset":
                    conn.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
                    return
                if attempt.dropped:
                    conn.shutdown(socket.SHUT_RDWR)
                    return
                conn.sendall(self._handed_on(attempt.raw))
        except OSError:
            pass
        finally:
            conn.close()

    def _handed_on(self, raw):
        """The service's answer to the request, to be kept alive."""
        with socket.create_connection(("127.0.0.1", self.upstream_port), timeout=30) as up:
            up.sendall(raw)
            answer = b""
            while chunk := up.recv(65536):
                answer += chunk
        head, _, body = answer.partition(b"\r\n\r\n")
        lines = [h for h in head.split(b"\r\n") if not h.lower().startswith(b"connection:")]
        return b"\r\n".join(lines + [b"Connection: keep-alive"]) + b"\r\n\r\n" + body
