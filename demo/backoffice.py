#!/usr/bin/python3
"""The reference back office's web side: the configuration web service and
the portal's session page, on the host and port of the build's settings.

- the version address answers the build stamp, plain;
- the connection address answers the database connection text, scrambled;
- the web base address answers the portal's web base, scrambled;
  whatever follows each address (the launcher's scrambled request number) is
  accepted;
- /Services/<SessionPage>?Session=<id> shows, in Turkish, whose session it is,
  looked up in the demo's PostgreSQL.

The texts are scrambled by the project's own tool (tools/scramble), so the
service and the launcher share one implementation of the scrambler.

The connection text is read from the file given with --connection-text-file
(it may carry a password) and is never written to the log.

With https:// addresses in the settings it serves HTTPS with the certificate
(and the chain above it) of --certificate and the key of --key, both PEM.
"""
import argparse
import html
import re
import ssl
import subprocess
import sys
from datetime import datetime
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from pathlib import Path
from urllib.parse import parse_qs, urlsplit

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "tools"))
from tovira_settings import read_settings  # noqa: E402


def split_address(url):
    """("http", "127.0.0.1", 18080, "/Config/Surum.aspx?No=") of an http or https address."""
    match = re.fullmatch(r"(https?)://([^/:]+)(?::(\d+))?(/.*)", url, re.IGNORECASE)
    if not match:
        raise SystemExit(f"backoffice: not an http:// or https:// address: {url}")
    scheme = match.group(1).lower()
    return scheme, match.group(2), int(match.group(3) or (443 if scheme == "https" else 80)), match.group(4)


def survives_trimming(scrambled):
    """The launcher trims bytes of value 32 or less off a reply's ends."""
    return not scrambled or (scrambled[0] > 32 and scrambled[-1] > 32)


class Scrambler:
    def __init__(self, tool, key):
        self.tool = tool
        self.key = key

    def __call__(self, text):
        result = subprocess.run([self.tool, "--key", str(self.key)], input=text.encode("utf-8"),
                                capture_output=True, timeout=10)
        if result.returncode != 0:
            raise SystemExit("backoffice: scramble failed: " + result.stderr.decode(errors="replace"))
        return result.stdout


class SessionBook:
    """Looks sessions up through psql on the database's private socket."""

    SESSION_ID = re.compile(r"[0-9A-Za-z]{1,64}")

    def __init__(self, psql_args):
        self.psql_args = psql_args

    def lookup(self, session_id):
        if not self.SESSION_ID.fullmatch(session_id or ""):
            return None
        # The id reaches SQL only as a psql variable, quoted by psql itself.
        query = ("SELECT k.kul_adi, k.ad_soyad, k.firma, "
                 "to_char(o.acilis, 'DD.MM.YYYY HH24:MI:SS') "
                 "FROM b2b_oturum o JOIN b2b_kullanici k USING (kul_adi) "
                 "WHERE o.oturum_id = :'sid';\n")
        result = subprocess.run(["psql", "-X", "-q", "-A", "-t", "-F", "\x1f", "-v", "ON_ERROR_STOP=1",
                                 "-v", f"sid={session_id}", *self.psql_args],
                                input=query.encode(), capture_output=True, timeout=10)
        if result.returncode != 0:
            raise RuntimeError(result.stderr.decode(errors="replace").strip())
        row = result.stdout.decode("utf-8").strip("\n")
        return row.split("\x1f") if row else None


PAGE = """<!DOCTYPE html>
<html lang="tr"><head><meta charset="utf-8"><title>{title}</title>
<style>
body {{ font-family: Verdana, sans-serif; background: #dbe9f6; margin: 0; }}
main {{ background: #fff; max-width: 560px; margin: 60px auto; padding: 24px 32px;
        border-radius: 6px; box-shadow: 0 2px 8px #9ab; }}
h1 {{ color: #1f5fa8; font-size: 22px; }}
dt {{ color: #567; font-size: 13px; margin-top: 10px; }}
dd {{ margin: 2px 0 0 0; font-size: 16px; }}
</style></head>
<body><main>{body}</main></body></html>
"""


def session_page(row):
    if row is None:
        body = ("<h1>Oturum bulunamadı</h1><p>Bu oturum geçerli değil. "
                "Lütfen Tovira B2b ile yeniden giriş yapın.</p>")
        return PAGE.format(title="Oturum bulunamadı", body=body)
    user, name, firm, opened = (html.escape(v) for v in row)
    body = (f"<h1>Hoş geldiniz, {name}</h1>"
            "<p>Tovira B2b sipariş portalına giriş yaptınız.</p>"
            f"<dl><dt>Kullanıcı adı</dt><dd id=\"kuladi\">{user}</dd>"
            f"<dt>Firma</dt><dd>{firm}</dd>"
            f"<dt>Oturum açılışı</dt><dd>{opened}</dd></dl>")
    return PAGE.format(title="Tovira B2b Portal", body=body)


def make_handler(routes, session_path, sessions):
    class Handler(BaseHTTPRequestHandler):
        server_version = "ToviraBackOffice"
        sys_version = ""

        def do_GET(self):
            for prefix, body in routes:
                if self.path.startswith(prefix):
                    self._answer(200, "text/plain", body, prefix)
                    return
            target = urlsplit(self.path)
            if target.path == session_path:
                session_id = parse_qs(target.query).get("Session", [""])[0]
                try:
                    row = sessions.lookup(session_id)
                except Exception as error:  # the database is down or refused
                    self._answer(500, "text/plain; charset=utf-8",
                                 f"Veritabanı hatası: {error}".encode(), target.path)
                    return
                self._answer(200 if row else 404, "text/html; charset=utf-8",
                             session_page(row).encode("utf-8"), target.path,
                             f"user={row[0]}" if row else "no such session")
                return
            self._answer(404, "text/plain", b"not found", target.path)

        def _answer(self, status, content_type, body, shown, note=""):
            self._shown = f"{shown} {note}".strip()
            self.send_response(status)
            self.send_header("Content-Type", content_type)
            self.send_header("Content-Length", str(len(body)))
            self.send_header("Cache-Control", "no-store")
            self.end_headers()
            self.wfile.write(body)

        # Only the address without what follows it: the digits are noise and
        # a session id is a credential.
        def log_request(self, code="-", size="-"):
            shown = getattr(self, "_shown", "?")
            sys.stderr.write(f"[back office] {datetime.now():%H:%M:%S} GET {shown} -> {code}\n")

        def log_message(self, format, *args):
            sys.stderr.write("[back office] " + (format % args) + "\n")

    return Handler


class TlsServer(ThreadingHTTPServer):
    def finish_request(self, request, client_address):
        request.settimeout(10)
        try:
            request.do_handshake()
        except (OSError, ssl.SSLError) as error:  # a client that does not trust us, or no TLS at all
            sys.stderr.write(f"[back office] TLS handshake with {client_address[0]} failed: {error}\n")
            return
        super().finish_request(request, client_address)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--settings", required=True, help="the build's settings file")
    parser.add_argument("--scramble", required=True, help="path of the scramble tool")
    parser.add_argument("--connection-text-file", required=True)
    parser.add_argument("--published-version", help="version text to publish instead of the build stamp")
    parser.add_argument("--certificate", help="for https:// addresses: the server's certificate "
                        "and the chain above it (PEM)")
    parser.add_argument("--key", help="for https:// addresses: the certificate's private key (PEM)")
    parser.add_argument("psql", nargs=argparse.REMAINDER,
                        help="after --: psql's connection arguments for the session lookups")
    args = parser.parse_args()
    psql_args = [a for a in args.psql if a != "--"]

    settings = read_settings(args.settings)
    key = int(settings["ScrambleKey"], 0)
    addresses = {name: split_address(settings[name])
                 for name in ("VersionUrl", "ConnectionInfoUrl", "WebBaseUrl")}
    places = {(scheme, h, p) for scheme, h, p, _ in addresses.values()}
    if len(places) != 1:
        raise SystemExit("backoffice: the three addresses must share one scheme, host and port")
    scheme, host, port = places.pop()
    tls = None
    if scheme == "https":
        if not (args.certificate and args.key):
            raise SystemExit("backoffice: the settings' addresses are https://: give the server's "
                             "certificate with --certificate and its key with --key (PEM files)")
        tls = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        try:
            tls.load_cert_chain(args.certificate, args.key)
        except (OSError, ssl.SSLError) as error:
            raise SystemExit(f"backoffice: cannot use the certificate {args.certificate} with the key "
                             f"{args.key}: {error}")
    elif args.certificate or args.key:
        raise SystemExit("backoffice: --certificate and --key go with https:// addresses in the settings")

    scramble = Scrambler(args.scramble, key)
    connection_text = Path(args.connection_text_file).read_text(encoding="utf-8").strip()
    if not survives_trimming(scramble(connection_text)):
        raise SystemExit("backoffice: with this ScrambleKey the connection text would lose bytes "
                         "at its ends in the launcher's trimming")
    # The launcher trims the scrambled web base before it reveals it; with a
    # key whose high byte is below 0x80, a leading "http" would be lost
    # (h XOR 0x70 = 0x18), while the upper-case scheme survives.
    web_base = next((base for base in (f"{scheme}://{host}:{port}", f"{scheme.upper()}://{host}:{port}")
                     if survives_trimming(scramble(base))), None)
    if web_base is None:
        raise SystemExit("backoffice: no form of the web base survives the launcher's trimming "
                         "with this ScrambleKey")
    version = args.published_version if args.published_version is not None else settings["BuildStamp"]
    routes = [
        (addresses["VersionUrl"][3], version.encode("cp1254")),
        (addresses["ConnectionInfoUrl"][3], scramble(connection_text)),
        (addresses["WebBaseUrl"][3], scramble(web_base)),
    ]
    session_path = "/Services/" + settings["SessionPage"]

    try:
        server = (TlsServer if tls else ThreadingHTTPServer)(
            (host, port), make_handler(routes, session_path, SessionBook(psql_args)))
    except OSError as error:
        raise SystemExit(f"backoffice: cannot listen on {host}:{port}: {error.strerror} "
                         "(is another demo running?)")
    if tls:
        # The handshake in each request's own thread, so that a slow client
        # does not hold up the others.
        server.socket = tls.wrap_socket(server.socket, server_side=True, do_handshake_on_connect=False)
    sys.stderr.write(f"[back office] configuration service on {web_base}, "
                     f"publishing version {version!r}; portal page {web_base}{session_path}\n")
    sys.stderr.flush()
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()


if __name__ == "__main__":
    main()
