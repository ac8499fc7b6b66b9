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

The portal's web base it answers is --web-base (behind a reverse proxy, the
address the PCs reach); without it, its own address.

With --publish FOLDER it publishes updates from that folder, read at every
request, so that a new version needs no restart:
- FOLDER/surum.txt is the version text (without it, the build stamp);
- UpdateInfoUrl answers the guncelleme.txt of the build's folder (one of
  FOLDER/*/, as scripts/ship.sh wrote it) whose Version is that text;
- /Paket/<folder>/<file> answers a file of FOLDER/<folder>/.

The updaters' reports (UpdateReportUrl) are kept in its PostgreSQL
(demo/sql/postgres-rollout.sql), and the roll-out page /Yonetim/Dagitim shows
them for each published version.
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
from urllib.parse import parse_qs, unquote, urlsplit

ROOT = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(ROOT / "tools"))
sys.path.insert(0, str(ROOT / "packaging"))
from tovira_settings import read_settings  # noqa: E402
from describe import DESCRIPTION, VERSION_TEXT, Refused, read_description  # noqa: E402
from update_ends import DONE, UPDATE_ENDS, end_text  # noqa: E402

PACKAGES = "/Paket/"
ROLLOUT_PAGE = "/Yonetim/Dagitim"
ROLLOUT_SQL = ROOT / "demo/sql/postgres-rollout.sql"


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


def run_psql(psql_args, query, **variables):
    """The rows of a query (lists of texts), through psql on the database's
    private socket. Values reach SQL only as psql variables, quoted by psql
    itself (:'name')."""
    settings = []
    for name, value in variables.items():
        settings += ["-v", f"{name}={value}"]
    result = subprocess.run(["psql", "-X", "-q", "-A", "-t", "-F", "\x1f", "-v", "ON_ERROR_STOP=1",
                             *settings, *psql_args],
                            input=query.encode(), capture_output=True, timeout=10)
    if result.returncode != 0:
        raise RuntimeError(result.stderr.decode(errors="replace").strip())
    return [line.split("\x1f") for line in result.stdout.decode("utf-8").splitlines() if line]


class SessionBook:
    """Looks sessions up in the demo's PostgreSQL."""

    SESSION_ID = re.compile(r"[0-9A-Za-z]{1,64}")

    def __init__(self, psql_args):
        self.psql_args = psql_args

    def lookup(self, session_id):
        if not self.SESSION_ID.fullmatch(session_id or ""):
            return None
        rows = run_psql(self.psql_args,
                        "SELECT k.kul_adi, k.ad_soyad, k.firma, "
                        "to_char(o.acilis, 'DD.MM.YYYY HH24:MI:SS') "
                        "FROM b2b_oturum o JOIN b2b_kullanici k USING (kul_adi) "
                        "WHERE o.oturum_id = :'sid';\n", sid=session_id)
        return rows[0] if rows else None


class Published:
    """What --publish FOLDER publishes, read anew at every request."""

    NAME = re.compile(r"[A-Za-z0-9][A-Za-z0-9._-]{0,127}")

    def __init__(self, folder, fallback):
        self.folder = Path(folder) if folder else None
        self.fallback = fallback

    def version(self):
        """The version text: FOLDER/surum.txt, or the fallback before anything is published."""
        if not self.folder or not (self.folder / VERSION_TEXT).exists():
            return self.fallback
        return (self.folder / VERSION_TEXT).read_text(encoding="utf-8").strip()

    def description(self):
        """(status, body, note) of the description of the published version."""
        if not self.folder:
            return 404, b"no published folder", "nothing published"
        version = self.version()
        found = []
        for candidate in sorted(self.folder.glob(f"*/{DESCRIPTION}")):
            try:
                text = candidate.read_text(encoding="utf-8")
                if read_description(text)["Version"] == version:
                    found.append((candidate, text))
            except (OSError, UnicodeDecodeError, Refused):
                continue  # a folder still being copied, or not a build's
        if not found:
            return 404, b"no description of the published version", f"no folder describes {version!r}"
        if len(found) > 1:
            names = ", ".join(c.parent.name for c, _ in found)
            return 500, b"two folders describe the published version", f"{names} all describe {version!r}: keep one"
        candidate, text = found[0]
        return 200, text.encode("utf-8"), f"{candidate.parent.name}/{DESCRIPTION}"

    def package(self, path):
        """The file at /Paket/<folder>/<file>, or None."""
        if not self.folder:
            return None
        parts = [unquote(p) for p in path[len(PACKAGES):].split("/")]
        if len(parts) != 2 or not all(self.NAME.fullmatch(p) for p in parts):
            return None
        file = self.folder / parts[0] / parts[1]
        return file if file.is_file() and not file.is_symlink() else None


class ReportBook:
    """The updaters' reports in the demo's PostgreSQL, and the roll-out they show."""

    def __init__(self, psql_args):
        self.psql_args = psql_args

    def prepare(self):
        run_psql(self.psql_args, ROLLOUT_SQL.read_text(encoding="utf-8"))

    def add(self, query, published):
        """Keeps one report (the query of its GET); False when it is not one."""
        values = {k: v[0] for k, v in parse_qs(query, keep_blank_values=True).items()}
        # Control characters (a version text may hold any) are shown as "?".
        texts = {k: re.sub(r"[\x00-\x1f\x7f]", "?", values.get(k, ""))[:64]
                 for k in ("firm", "from", "to", "published", "road")}
        numbers = {k: values.get(k, "") for k in ("code", "seconds")}
        if not texts["firm"] or texts["road"] not in ("exe", "msi", "") or \
                not all(re.fullmatch(r"\d{1,7}", v) for v in numbers.values()):
            return False
        # A run that ended before it read the version text went for what is published now.
        texts["published"] = texts["published"] or published
        run_psql(self.psql_args,
                 "INSERT INTO b2b_guncelleme_rapor (firma, onceki, sonraki, yayin, yol, kod, sure) "
                 "VALUES (:'firm', :'from', :'to', :'published', :'road', :'code', :'seconds');\n",
                 **texts, **numbers)
        return True

    def rollout(self):
        """For each version, newest report first: its ends by code, its hours, its last reports."""
        ends = run_psql(self.psql_args,
                        "SELECT yayin, kod, count(*), to_char(max(alindi), 'DD.MM.YYYY HH24:MI:SS') FROM b2b_guncelleme_rapor "
                        "GROUP BY yayin, kod ORDER BY yayin DESC, count(*) DESC, kod;\n")
        hours = run_psql(self.psql_args,
                         "SELECT yayin, to_char(date_trunc('hour', alindi), 'DD.MM.YYYY HH24:00'), "
                         "count(*) FILTER (WHERE kod = 0), count(*) FILTER (WHERE kod <> 0) "
                         "FROM b2b_guncelleme_rapor GROUP BY 1, date_trunc('hour', alindi) "
                         "ORDER BY 1 DESC, date_trunc('hour', alindi);\n")
        last = run_psql(self.psql_args,
                        "SELECT to_char(alindi, 'DD.MM.YYYY HH24:MI:SS'), firma, onceki, sonraki, yayin, yol, "
                        "kod, sure FROM b2b_guncelleme_rapor ORDER BY alindi DESC, rapor_id DESC LIMIT 20;\n")
        return ends, hours, last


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


ROLLOUT_STYLE = """
body { font-family: Verdana, sans-serif; background: #dbe9f6; margin: 0; color: #123; }
main { background: #fff; max-width: 980px; margin: 24px auto; padding: 16px 28px 28px;
       border-radius: 6px; box-shadow: 0 2px 8px #9ab; }
h1 { color: #1f5fa8; font-size: 22px; margin-bottom: 4px; }
h2 { font-size: 17px; margin: 26px 0 6px; border-bottom: 1px solid #cde; padding-bottom: 4px; }
.alt { color: #567; font-size: 13px; }
.simdi { background: #1f5fa8; color: #fff; font-size: 12px; padding: 2px 6px; border-radius: 3px; }
table { border-collapse: collapse; width: 100%; font-size: 13px; margin-top: 6px; }
th { text-align: left; color: #567; font-weight: normal; border-bottom: 1px solid #cde; padding: 4px 6px; }
td { border-bottom: 1px solid #eef; padding: 4px 6px; vertical-align: top; }
td.sayi, th.sayi { text-align: right; white-space: nowrap; }
tr.basari td.kod { color: #17823b; font-weight: bold; }
tr.hata td.kod { color: #b3261e; font-weight: bold; }
.oran { height: 10px; background: #f3c5c1; border-radius: 5px; overflow: hidden; margin: 6px 0; }
.oran div { height: 10px; background: #2e9e57; }
.cubuk { display: inline-block; height: 9px; background: #2e9e57; vertical-align: middle; }
.cubuk.hata { background: #d0574d; }
"""


def rollout_page(firm, published, ends, hours, last):
    """The roll-out page: for each version, its runs by how they ended and by
    hour, newest version first; then the last reports. Refreshes itself."""
    e = html.escape
    versions = []
    for version, *_ in ends:
        if version not in versions:
            versions.append(version)
    if published not in versions:
        versions.insert(0, published)
    parts = [f"<h1>Güncelleme dağıtımı</h1><p class=\"alt\">{e(firm)} · yayımlanan sürüm "
             f"<b id=\"yayinda\">{e(published)}</b> · sayfa 5 saniyede bir yenilenir</p>"]
    for version in versions:
        rows = [(int(code), int(count), when) for v, code, count, when in ends if v == version]
        total = sum(count for _, count, _ in rows)
        done = sum(count for code, count, _ in rows if code == DONE)
        share = round(100 * done / total) if total else 0
        marker = " <span class=\"simdi\">şu an yayında</span>" if version == published else ""
        parts.append(f"<section class=\"surum\" data-version=\"{e(version)}\">"
                     f"<h2>Sürüm {e(version)}{marker}</h2>")
        if not total:
            parts.append("<p class=\"alt\">Bu sürüm için henüz rapor gelmedi.</p></section>")
            continue
        parts.append(f"<p><b class=\"toplam\">{total}</b> çalıştırma: <b class=\"yeni\">{done}</b> yeni sürüme "
                     f"geçti (%{share}), <b class=\"hatali\">{total - done}</b> hatayla bitti.</p>"
                     f"<div class=\"oran\"><div style=\"width:{share}%\"></div></div>")
        parts.append("<table><tr><th>Çıkış kodu</th><th>Sonuç</th><th class=\"sayi\">Sayı</th>"
                     "<th class=\"sayi\">Son rapor</th></tr>")
        for code, count, when in sorted(rows, key=lambda r: (r[0] != DONE, -r[1], r[0])):
            kind = "basari" if code == DONE else "hata"
            parts.append(f"<tr class=\"{kind}\" data-code=\"{code}\"><td class=\"kod\">{code}</td>"
                         f"<td class=\"metin\">{e(end_text(code))}</td><td class=\"sayi\">{count}</td>"
                         f"<td class=\"sayi\">{e(when)}</td></tr>")
        parts.append("</table>")
        by_hour = [(hour, int(ok), int(failed)) for v, hour, ok, failed in hours if v == version]
        widest = max([ok + failed for _, ok, failed in by_hour] + [1])
        parts.append("<table class=\"saatler\"><tr><th>Saat</th><th class=\"sayi\">Yeni sürüme geçti</th>"
                     "<th class=\"sayi\">Hata</th><th></th></tr>")
        for hour, ok, failed in by_hour:
            parts.append(f"<tr><td>{e(hour)}</td><td class=\"sayi\">{ok}</td><td class=\"sayi\">{failed}</td>"
                         f"<td><span class=\"cubuk\" style=\"width:{240 * ok // widest}px\"></span>"
                         f"<span class=\"cubuk hata\" style=\"width:{240 * failed // widest}px\"></span></td></tr>")
        parts.append("</table></section>")
    if last:
        parts.append("<h2>Son raporlar</h2><table class=\"son\"><tr><th>Zaman</th><th>Firma</th>"
                     "<th>Önceki → sonraki</th><th>Gidilen sürüm</th><th>Yol</th><th class=\"sayi\">Kod</th>"
                     "<th class=\"sayi\">Süre</th></tr>")
        for when, firm_code, before, after, version, road, code, seconds in last:
            road_name = {"exe": "kopyalanmış exe", "msi": "paket (MSI)"}.get(road, "—")
            parts.append(f"<tr><td>{e(when)}</td><td>{e(firm_code)}</td><td>{e(before)} → {e(after)}</td>"
                         f"<td>{e(version)}</td><td>{road_name}</td><td class=\"sayi\">{e(code)}</td>"
                         f"<td class=\"sayi\">{e(seconds)} sn</td></tr>")
        parts.append("</table>")
    return ("<!DOCTYPE html>\n<html lang=\"tr\"><head><meta charset=\"utf-8\">"
            "<meta http-equiv=\"refresh\" content=\"5\"><title>Güncelleme dağıtımı</title>"
            f"<style>{ROLLOUT_STYLE}</style></head><body><main>{''.join(parts)}</main></body></html>\n")


def make_handler(office):
    """office: the routes of the configuration service (path prefix: a
    function of the request's path giving its answer) and the pages."""
    class Handler(BaseHTTPRequestHandler):
        server_version = "ToviraBackOffice"
        sys_version = ""

        def do_GET(self):
            for prefix, answer in office["routes"]:
                if self.path.startswith(prefix):
                    status, content_type, body, note = answer(self.path[len(prefix):])
                    self._answer(status, content_type, body, prefix, note)
                    return
            target = urlsplit(self.path)
            if target.path == office["session_path"]:
                self._session(target)
            elif target.path.startswith(PACKAGES):
                self._package(target.path)
            elif target.path == ROLLOUT_PAGE and office["reports"]:
                try:
                    page = rollout_page(office["firm"], office["published"].version(), *office["reports"].rollout())
                except Exception as error:  # the database is down or refused
                    self._answer(500, "text/plain; charset=utf-8", f"Veritabanı hatası: {error}".encode(),
                                 target.path)
                    return
                self._answer(200, "text/html; charset=utf-8", page.encode("utf-8"), target.path)
            else:
                self._answer(404, "text/plain", b"not found", target.path)

        def _session(self, target):
            session_id = parse_qs(target.query).get("Session", [""])[0]
            try:
                row = office["sessions"].lookup(session_id)
            except Exception as error:  # the database is down or refused
                self._answer(500, "text/plain; charset=utf-8", f"Veritabanı hatası: {error}".encode(), target.path)
                return
            self._answer(200 if row else 404, "text/html; charset=utf-8", session_page(row).encode("utf-8"),
                         target.path, f"user={row[0]}" if row else "no such session")

        def _package(self, path):
            file = office["published"].package(path)
            if file is None:
                self._answer(404, "text/plain", b"not found", path)
                return
            self._shown = path
            self.send_response(200)
            self.send_header("Content-Type", "application/octet-stream")
            self.send_header("Content-Length", str(file.stat().st_size))
            self.send_header("Cache-Control", "no-store")
            self.end_headers()
            with open(file, "rb") as f:
                while block := f.read(1 << 16):
                    self.wfile.write(block)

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
    parser.add_argument("--publish", metavar="FOLDER", help="the published folder: surum.txt, and the "
                        "builds' folders that scripts/ship.sh wrote (read at every request)")
    parser.add_argument("--web-base", help="the portal's web base the PCs reach (behind a reverse proxy, "
                        "the proxy's address); default: this service's own address")
    parser.add_argument("--certificate", help="for https:// addresses: the server's certificate "
                        "and the chain above it (PEM)")
    parser.add_argument("--key", help="for https:// addresses: the certificate's private key (PEM)")
    parser.add_argument("psql", nargs=argparse.REMAINDER,
                        help="after --: psql's connection arguments for the session lookups and the reports")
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
    own = args.web_base.rstrip("/") if args.web_base else f"{scheme}://{host}:{port}"
    if not re.fullmatch(r"https?://[^/?#\s]+(/[^?#\s]*)?", own, re.IGNORECASE):
        raise SystemExit(f"backoffice: --web-base {own!r} is not an http:// or https:// address")
    scheme_end = own.index("://")
    web_base = next((base for base in (own, own[:scheme_end].upper() + own[scheme_end:])
                     if survives_trimming(scramble(base))), None)
    if web_base is None:
        raise SystemExit("backoffice: no form of the web base survives the launcher's trimming "
                         "with this ScrambleKey")
    if args.publish and args.published_version is not None:
        raise SystemExit("backoffice: --published-version and --publish exclude each other: "
                         "with --publish the version text is the folder's surum.txt")
    if args.publish and not Path(args.publish).is_dir():
        raise SystemExit(f"backoffice: --publish {args.publish}: no such folder")
    published = Published(args.publish, args.published_version if args.published_version is not None
                          else settings["BuildStamp"])

    def version_text(_):
        version = published.version()
        # A version text being written is empty for a moment: no launcher
        # is to hand off on it.
        if not version:
            return 503, "text/plain", b"", "empty version text"
        return 200, "text/plain", version.encode("cp1254"), ""

    def constant(body):
        return lambda _: (200, "text/plain", body, "")

    routes = [
        (addresses["VersionUrl"][3], version_text),
        (addresses["ConnectionInfoUrl"][3], constant(scramble(connection_text))),
        (addresses["WebBaseUrl"][3], constant(scramble(web_base))),
    ]
    # The updater's addresses, where they are on this service.
    served = {}
    for name in ("UpdateInfoUrl", "UpdateReportUrl"):
        if settings.get(name):
            address = split_address(settings[name])
            if address[:3] == (scheme, host, port):
                served[name] = address[3]
            else:
                sys.stderr.write(f"[back office] {name} {settings[name]} is not on this service; not served\n")
    if "UpdateInfoUrl" in served:
        def description(_):
            status, body, note = published.description()
            return status, "text/plain; charset=utf-8", body, note
        routes.append((served["UpdateInfoUrl"], description))
    reports = None
    if "UpdateReportUrl" in served:
        reports = ReportBook(psql_args)
        try:
            reports.prepare()
        except Exception as error:
            raise SystemExit(f"backoffice: the reports' table cannot be prepared: {error}")

        def report(rest):
            ok = reports.add(rest.lstrip("?&"), published.version())
            return (200, "text/plain", b"ok", "kept") if ok else (400, "text/plain", b"not a report", "refused")
        routes.append((served["UpdateReportUrl"], report))
    office = {"routes": routes, "session_path": "/Services/" + settings["SessionPage"],
              "sessions": SessionBook(psql_args), "published": published, "reports": reports,
              "firm": settings["FirmCode"]}

    try:
        server = (TlsServer if tls else ThreadingHTTPServer)((host, port), make_handler(office))
    except OSError as error:
        raise SystemExit(f"backoffice: cannot listen on {host}:{port}: {error.strerror} "
                         "(is another demo running?)")
    if tls:
        # The handshake in each request's own thread, so that a slow client
        # does not hold up the others.
        server.socket = tls.wrap_socket(server.socket, server_side=True, do_handshake_on_connect=False)
    sys.stderr.write(f"[back office] configuration service on {scheme}://{host}:{port}, "
                     f"publishing version {published.version()!r}"
                     f"{' from ' + args.publish if args.publish else ''}; "
                     f"portal page {web_base}{office['session_path']}"
                     f"{'; roll-out page ' + scheme + '://' + host + ':' + str(port) + ROLLOUT_PAGE if reports else ''}\n")
    sys.stderr.flush()
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()


if __name__ == "__main__":
    main()
