"""The demo's reference back office as the launcher meets it: the real
demo/backoffice.py on loopback with a settings file of its own, the real
scramble tool, and the demo's sign-in function in the test PostgreSQL; the
updates it publishes from a folder, the reports it keeps and its roll-out
page."""
import re
import shutil
import ssl
import subprocess
import sys
import urllib.error
import urllib.parse
import urllib.request

import pytest

from backoffice_support import BACKOFFICE, SCRAMBLE, describe_folder
from backoffice_support import start_office as office_process
from browser_support import page_dom, screenshot
from config_service import scramble
from database_support import load_sql, psql
from helpers import free_port
from tls_support import Pki, TRUSTED_ROOT
from wine_session import ROOT

KEY = 0x70A5
sys.path.insert(0, str(ROOT / "demo"))
from update_ends import PAGE_WORDS, UPDATE_ENDS, read_ends  # noqa: E402


def xor(data: bytes) -> bytes:
    return scramble(data, KEY)


def write_settings(folder, base):
    """The settings in UTF-8, as docs/deploying.md recommends, with a Turkish letter
    that Windows-1254 and UTF-8 write differently."""
    settings = folder / "settings.ini"
    settings.write_text(f"""[Degerler]
ConnectionInfoUrl = {base}/Config/Baglanti.aspx?No=
WebBaseUrl = {base}/Config/WebAdres.aspx?No=
VersionUrl = {base}/Config/Surum.aspx?No=
UpdateInfoUrl = {base}/Config/Guncelleme.aspx?No=
UpdateReportUrl = {base}/Guncelleme/Rapor.aspx
FirmCode = Şimşek Yapı
BuildStamp = 20160331
ScrambleKey = {KEY:#x}
SessionPage = Oturum.aspx
""", encoding="utf-8")
    return settings


def start_office(postgres, folder, scheme="http", tls_args=(), extra=()):
    """The back office on a free port; returns (process, base address, log file)."""
    port = free_port()
    base = f"{scheme}://127.0.0.1:{port}"
    text = folder / "connection-text"
    text.write_text("Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=5;Database=ş;Uid=b2b_giris;Pwd=gizli;\n")
    log_path = folder / "log"
    proc = office_process(write_settings(folder, base), postgres, text, log_path, [*tls_args, *extra])
    return proc, base, log_path


@pytest.fixture(scope="module")
def office(postgres, tmp_path_factory):
    for name in ("postgres-signin.sql", "postgres-demo-users.sql"):
        load_sql(postgres, ROOT / "demo/sql" / name)
    folder = tmp_path_factory.mktemp("backoffice")
    published = folder / "yayin"
    published.mkdir()
    proc, base, log = start_office(postgres, folder, extra=["--publish", str(published)])
    try:
        yield {"base": base, "log": log, "pg": postgres, "published": published}
    finally:
        proc.terminate()
        proc.wait(10)


def get(url, context=None):
    try:
        with urllib.request.urlopen(url, timeout=10, context=context) as answer:
            return answer.status, answer.read()
    except urllib.error.HTTPError as error:
        return error.code, error.read()


@pytest.mark.parametrize("path, expected", [
    ("/Config/Surum.aspx?No=", b"20160331"),
    ("/Config/Surum.aspx?No=DAI@", b"20160331"),
    ("/Config/Baglanti.aspx?No=EF",
     xor("Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=5;Database=ş;Uid=b2b_giris;Pwd=gizli;".encode("cp1254"))),
    # With this key a leading "http" would be trimmed away by the launcher.
    ("/Config/WebAdres.aspx?No=G", xor(b"HTTP://127.0.0.1:{port}")),
], ids=["version", "version-after-digits", "connection-text", "web-base"])
def test_the_three_addresses_answer_whatever_follows_them(office, path, expected):
    status, body = get(office["base"] + path)
    port = office["base"].rsplit(":", 1)[1].encode()
    assert (status, body) == (200, expected.replace(xor(b"{port}"), xor(port)))


def test_the_session_page_names_the_user_of_a_session(office):
    reply = psql(office["pg"], "-c", "SELECT * FROM sp_B2bGiris('gülşen', 'Şeker.2016')")
    status, sonuc = reply.split("|")
    assert status == "OK"
    code, page = get(f"{office['base']}/Services/Oturum.aspx?Session={sonuc}")
    page = page.decode("utf-8")
    assert code == 200
    assert "Hoş geldiniz, Gülşen Çağlar" in page and '<dd id="kuladi">gülşen</dd>' in page


@pytest.mark.parametrize("session_id", ["0" * 32, "x'%20OR%20'1'='1", ""], ids=["unknown", "quote-injection", "empty"])
def test_an_unknown_or_malformed_session_gets_the_not_found_page(office, session_id):
    code, page = get(f"{office['base']}/Services/Oturum.aspx?Session={session_id}")
    assert code == 404 and "Oturum bulunamadı" in page.decode("utf-8")


def test_the_log_carries_neither_the_connection_text_nor_session_ids(office):
    sonuc = psql(office["pg"], "-c", "SELECT * FROM sp_B2bGiris('gülşen', 'Şeker.2016')").split("|")[1]
    get(f"{office['base']}/Services/Oturum.aspx?Session={sonuc}")
    get(f"{office['base']}/Config/Baglanti.aspx?No=EF")
    log = office["log"].read_text(encoding="utf-8")
    assert sonuc not in log
    assert "gizli" not in log and "Session=" not in log
    assert "GET /Services/Oturum.aspx user=gülşen -> 200" in log


@pytest.mark.parametrize("user, password, sonuc", [
    ("demo", "demo123", "OK|"),
    ("demo", "DEMO123", "ERROR|Kullanıcı adı veya şifre hatalı"),
    ("yok", "demo123", "ERROR|Kullanıcı adı veya şifre hatalı"),
    ("pasif", "pasif123", "ERROR|Kullanıcı hesabınız pasif durumda, lütfen bayinizle görüşün"),
    ("pasif", "yanlis", "ERROR|Kullanıcı adı veya şifre hatalı"),
    ("", "demo123", "ERROR|Kullanıcı adı ve şifre girilmelidir"),
    ("demo", None, "ERROR|Kullanıcı adı ve şifre girilmelidir"),
], ids=["signs-in", "password-in-other-case", "unknown-user", "disabled-account", "disabled-wrong-password",
        "no-user-name", "no-password"])
def test_the_sign_in_function_answers_in_sonuc(office, user, password, sonuc):
    reply = psql(office["pg"], "-v", f"u={user}", "-v", f"p={password or ''}",
                 sql="SELECT \"Sonuc\" FROM sp_B2bGiris(:'u', " + ("NULL" if password is None else ":'p'") + ");\n")
    if sonuc == "OK|":
        assert reply.startswith("OK|") and len(reply) == 3 + 32
        assert psql(office["pg"], "-c", f"SELECT kul_adi FROM b2b_oturum WHERE oturum_id = '{reply[3:]}'") == "demo"
    else:
        assert reply == sonuc


def test_the_launchers_role_may_only_run_the_function(office):
    pg = dict(office["pg"], user="b2b_giris")
    assert psql(pg, "-c", "SELECT * FROM sp_B2bGiris('demo', 'demo123')").startswith("OK|")
    with pytest.raises(subprocess.CalledProcessError):
        psql(pg, "-c", "SELECT sifre_ozet FROM b2b_kullanici")


def test_https_with_the_given_certificate_and_key(postgres, tmp_path):
    pki = Pki(tmp_path / "pki")
    chain = pki.server("office", "127.0.0.1")
    proc, base, log = start_office(postgres, tmp_path, "https", ["--certificate", str(chain), "--key", str(pki.key)])
    try:
        trusting = ssl.create_default_context(cafile=str(pki.root(TRUSTED_ROOT)))
        assert get(base + "/Config/Surum.aspx?No=12", trusting) == (200, b"20160331")
        # The portal's web base is the HTTPS address too (upper case: with this
        # key a leading "https" would be trimmed away by the launcher).
        assert get(base + "/Config/WebAdres.aspx?No=", trusting) == (200, xor(base.upper().encode()))
        # A plain request on the port gets no answer, and the service goes on.
        with pytest.raises((urllib.error.URLError, ConnectionError)):
            urllib.request.urlopen(base.replace("https:", "http:") + "/Config/Surum.aspx?No=", timeout=10)
        assert get(base + "/Config/Surum.aspx?No=", trusting)[0] == 200
        assert "TLS handshake with 127.0.0.1 failed" in log.read_text()
    finally:
        proc.terminate()
        proc.wait(10)


@pytest.mark.parametrize("scheme, args, words", [
    ("https", [], "give the server's certificate with --certificate and its key with --key"),
    ("https", ["--certificate", "/no/such.pem", "--key", "/no/such.key"], "cannot use the certificate /no/such.pem"),
    ("http", ["--certificate", "c.pem", "--key", "k.pem"], "--certificate and --key go with https:// addresses"),
], ids=["https-without-certificate", "certificate-not-there", "certificate-for-http"])
def test_what_cannot_serve_is_refused_before_listening(tmp_path, scheme, args, words):
    (tmp_path / "text").write_text("Driver={x};")
    done = subprocess.run(["/usr/bin/python3", str(BACKOFFICE), "--settings",
                           str(write_settings(tmp_path, f"{scheme}://127.0.0.1:{free_port()}")),
                           "--scramble", SCRAMBLE, "--connection-text-file", str(tmp_path / "text"), *args],
                          capture_output=True, text=True, timeout=30)
    assert done.returncode != 0 and words in done.stderr and "Traceback" not in done.stderr


# ------------------------------------------------- publishing an update

def ship_folder(where, base, stamp):
    """A build's folder as scripts/ship.sh leaves it, its description and
    version text written by the ship build's own step."""
    build = where / f"Simsek-Yapi-{stamp}"
    build.mkdir(parents=True)
    (build / "ToviraB2b.exe").write_bytes(f"MZ launcher {stamp} ".encode() * 500)
    (build / f"ToviraB2b-{stamp}.msi").write_bytes(f"msi {stamp} ".encode() * 700)
    describe_folder(build, base, stamp)
    return build


def described(text):
    return dict(line.split("=", 1) for line in text.splitlines() if line and not line.startswith("#"))


def test_a_published_folder_is_served_and_the_next_version_needs_no_restart(postgres, tmp_path):
    published = tmp_path / "yayin"
    published.mkdir()
    proc, base, log = start_office(postgres, tmp_path, extra=["--publish", str(published)])
    try:
        version = base + "/Config/Surum.aspx?No=DA"
        update = base + "/Config/Guncelleme.aspx?No=DA"
        # Nothing published yet: the build's own stamp, and no description.
        assert get(version) == (200, b"20160331")
        assert get(update)[0] == 404
        for stamp in ("20160401", "20160402"):
            build = ship_folder(tmp_path / "dist", base, stamp)
            # The folder first: the version text, and so the description, stay as they were.
            shutil.copytree(build, published / build.name)
            before = get(version)
            assert before[1] != stamp.encode()
            # Then, last, the version text: the new version is out at once.
            shutil.copy(build / "surum.txt", published / "surum.txt")
            assert get(version) == (200, stamp.encode())
            status, text = get(update)
            assert status == 200 and text.decode() == (build / "guncelleme.txt").read_text()
            values = described(text.decode())
            assert values["Version"] == stamp
            for kind, name in (("Exe", "ToviraB2b.exe"), ("Msi", f"ToviraB2b-{stamp}.msi")):
                assert values[f"{kind}Url"] == f"{base}/Paket/{build.name}/{name}"
                assert get(values[f"{kind}Url"]) == (200, (build / name).read_bytes())
        assert proc.poll() is None
        # A version text being written (empty for a moment) hands nobody off.
        (published / "surum.txt").write_text("")
        assert get(version)[0] == 503
    finally:
        proc.terminate()
        proc.wait(10)
    assert "Simsek-Yapi-20160402/guncelleme.txt" in log.read_text()


@pytest.mark.parametrize("path", [
    "/Paket/../settings.ini", "/Paket/%2e%2e/settings.ini", "/Paket/Simsek-Yapi-20160401/../../settings.ini",
    "/Paket/surum.txt", "/Paket/Simsek-Yapi-20160401/.gizli", "/Paket/Simsek-Yapi-20160401/link.exe",
    "/Paket/Simsek-Yapi-20160401/yok.exe",
], ids=["parent", "encoded-parent", "parent-after-folder", "not-in-a-build", "hidden", "link", "missing"])
def test_only_files_of_the_published_builds_are_served(office, path):
    build = office["published"] / "Simsek-Yapi-20160401"
    if not build.exists():
        build.mkdir()
        (build / ".gizli").write_text("gizli")
        (build / "link.exe").symlink_to(office["published"].parent / "connection-text")
        (office["published"] / "surum.txt.yok").write_text("x")
    assert get(office["base"] + path)[0] == 404


@pytest.mark.parametrize("web_base, answered", [
    # This key loses lower-case letters at the ends in the launcher's trimming.
    ("https://portal.firm.example:8443", b"HTTPS://portal.firm.example:8443"),
    ("https://portal.firm.example/B2B/", b"HTTPS://portal.firm.example/B2B"),
], ids=["host-and-port", "with-a-path"])
def test_the_web_base_comes_from_the_settings_not_from_the_services_own_address(postgres, tmp_path, web_base,
                                                                               answered):
    proc, base, _ = start_office(postgres, tmp_path, extra=["--web-base", web_base])
    try:
        # With this key a leading "https" would be trimmed away: upper case.
        assert get(base + "/Config/WebAdres.aspx?No=G") == (200, xor(answered))
    finally:
        proc.terminate()
        proc.wait(10)


# ------------------------------------------------- reports and roll-out

def clear_reports(pg):
    psql(pg, "-c", "TRUNCATE b2b_guncelleme_rapor")


def report(base, **values):
    query = urllib.parse.urlencode({"firm": "Şimşek Yapı", "from": "20160331", "to": "20160401",
                                    "published": "20160401", "road": "exe", "code": "0", "seconds": "7",
                                    **values})
    return get(f"{base}/Guncelleme/Rapor.aspx?{query}")[0]


def test_a_report_is_kept_and_one_that_is_not_a_report_refused(office):
    clear_reports(office["pg"])
    assert report(office["base"], code="22", to="20160331") == 200
    # A run that ended before it read the version text went for what is published.
    assert report(office["base"], published="", road="", code="13", seconds="31") == 200
    for bad in ({"firm": ""}, {"road": "ftp"}, {"code": "x"}, {"seconds": "-1"}):
        assert report(office["base"], **bad) == 400
    rows = psql(office["pg"], "-c", "SELECT firma, onceki, sonraki, yayin, yol, kod, sure FROM b2b_guncelleme_rapor "
                "ORDER BY rapor_id")
    assert rows.splitlines() == ["Şimşek Yapı|20160331|20160331|20160401|exe|22|7",
                                 "Şimşek Yapı|20160331|20160401|20160331||13|31"]
    # The launcher's role reads nothing of them.
    with pytest.raises(subprocess.CalledProcessError):
        psql(dict(office["pg"], user="b2b_giris"), "-c", "SELECT count(*) FROM b2b_guncelleme_rapor")


def test_the_pages_table_of_ends_is_read_from_the_updaters_own():
    """Every end of update/UpdateTexts.h reaches the page with its message;
    only the two without a message of their own have the page's words."""
    ends = read_ends()
    assert len(ends) > 20 and UPDATE_ENDS[22].startswith("İndirilen paket tanımdakiyle aynı değil")
    assert {name for name, message in ends.values() if message is None} == set(PAGE_WORDS)
    assert set(UPDATE_ENDS) == set(ends)
    for code, (name, message) in ends.items():
        assert UPDATE_ENDS[code] == (message if message is not None else PAGE_WORDS[name]), code


ROLLOUT = [  # (published, code, road, how many)
    ("20160401", 0, "exe", 5), ("20160401", 0, "msi", 2), ("20160401", 22, "exe", 2), ("20160401", 33, "msi", 1),
    ("20160331", 0, "exe", 3), ("20160331", 13, "", 1),
]


def test_the_rollout_page_in_a_browser_shows_each_version_by_its_ends(office):
    clear_reports(office["pg"])
    for published, code, road, count in ROLLOUT:
        for _ in range(count):
            assert report(office["base"], published=published, code=str(code), road=road,
                          to=published if code == 0 else "20160331") == 200
    page = office["base"] + "/Yonetim/Dagitim"
    dom = page_dom(page)
    sections = dict(re.findall(r'<section class="surum" data-version="(\d+)">(.*?)</section>', dom, re.S))
    assert list(sections) == ["20160401", "20160331"]
    newest = sections["20160401"]
    assert re.search(r'<b class="toplam">10</b>.*<b class="yeni">7</b>.*%70.*<b class="hatali">3</b>', newest)
    rows = {int(code): (text, int(count)) for code, text, count in re.findall(
        r'<tr class="\w+" data-code="(\d+)">.*?<td class="metin">(.*?)</td><td class="sayi">(\d+)</td>', newest)}
    assert rows == {0: ("Yeni sürüm başlatıldı", 7),
                    22: ("İndirilen paket tanımdakiyle aynı değil (SHA-256 tutmuyor); kurulmadı. Bayinize bildirin.", 2),
                    33: ("Kurulum başarısız oldu (kod …); kurulu sürüm olduğu gibi duruyor. Kurulum kaydı: …", 1)}
    assert "şu an yayında" in sections["20160331"] and "Güncelleme sunucusuna ulaşılamadı" in sections["20160331"]
    # Refreshed by the browser itself, and each load reads the reports anew.
    assert re.search(r'<meta http-equiv="refresh" content="5">', dom)
    screenshot(page, "rollout-page")
    assert report(office["base"], published="20160401", code="22") == 200
    assert '<b class="toplam">11</b>' in page_dom(page)
