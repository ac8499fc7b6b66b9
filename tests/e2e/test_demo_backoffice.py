"""The demo's reference back office as the launcher meets it: the real
demo/backoffice.py on loopback with a settings file of its own, the real
scramble tool, and the demo's sign-in function in the test PostgreSQL."""
import os
import socket
import ssl
import subprocess
import urllib.error
import urllib.request

import pytest

from config_service import scramble
from database_support import load_sql, psql
from tls_support import Pki, TRUSTED_ROOT
from wine_session import ROOT, wait_until

KEY = 0x70A5
SCRAMBLE = os.environ.get("TOVIRA_SCRAMBLE_TOOL", str(ROOT / "build/native/tools/scramble"))
BACKOFFICE = ROOT / "demo/backoffice.py"


def xor(data: bytes) -> bytes:
    return scramble(data, KEY)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def write_settings(folder, base):
    """The settings in UTF-8, as the README recommends, with a Turkish letter
    that Windows-1254 and UTF-8 write differently."""
    settings = folder / "settings.ini"
    settings.write_text(f"""[Degerler]
ConnectionInfoUrl = {base}/Config/Baglanti.aspx?No=
WebBaseUrl = {base}/Config/WebAdres.aspx?No=
VersionUrl = {base}/Config/Surum.aspx?No=
FirmCode = Şimşek Yapı
BuildStamp = 20160331
ScrambleKey = {KEY:#x}
SessionPage = Oturum.aspx
""", encoding="utf-8")
    return settings


def start_office(postgres, folder, scheme="http", tls_args=()):
    """The back office on a free port; returns (process, base address, log file)."""
    port = free_port()
    base = f"{scheme}://127.0.0.1:{port}"
    text = folder / "connection-text"
    text.write_text("Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=5;Database=ş;Uid=b2b_giris;Pwd=gizli;\n")
    log_path = folder / "log"
    with open(log_path, "wb") as log:
        proc = subprocess.Popen(["/usr/bin/python3", str(BACKOFFICE), "--settings", str(write_settings(folder, base)),
                                 "--scramble", SCRAMBLE, "--connection-text-file", str(text), *tls_args, "--",
                                 "-h", "127.0.0.1", "-p", str(postgres["port"]), "-U", postgres["user"],
                                 "-d", postgres["db"]], stdout=subprocess.DEVNULL, stderr=log)

    def up():
        if proc.poll() is not None:
            raise AssertionError(log_path.read_text())
        with socket.socket() as s:
            return s.connect_ex(("127.0.0.1", port)) == 0

    wait_until(up, 20, what="the back office to listen")
    return proc, base, log_path


@pytest.fixture(scope="module")
def office(postgres, tmp_path_factory):
    for name in ("postgres-signin.sql", "postgres-demo-users.sql"):
        load_sql(postgres, ROOT / "demo/sql" / name)
    proc, base, log = start_office(postgres, tmp_path_factory.mktemp("backoffice"))
    try:
        yield {"base": base, "log": log, "pg": postgres}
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
