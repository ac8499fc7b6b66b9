"""The demo's reference back office as the launcher meets it: the real
demo/backoffice.py on loopback with a settings file of its own, the real
scramble tool, and the demo's sign-in function in the test PostgreSQL."""
import os
import socket
import subprocess
import urllib.error
import urllib.request

import pytest

from database_support import load_sql, psql
from wine_session import ROOT, wait_until

KEY = 0x70A5
SCRAMBLE = os.environ.get("TOVIRA_SCRAMBLE_TOOL", str(ROOT / "build/native/tools/scramble"))


def xor(data: bytes) -> bytes:
    return bytes(b ^ (KEY >> 8) for b in data)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


@pytest.fixture(scope="module")
def office(postgres, tmp_path_factory):
    for name in ("postgres-signin.sql", "postgres-demo-users.sql"):
        load_sql(postgres, ROOT / "demo/sql" / name)
    folder = tmp_path_factory.mktemp("backoffice")
    port = free_port()
    settings = folder / "settings.ini"
    settings.write_text(f"""[Degerler]
ConnectionInfoUrl = http://127.0.0.1:{port}/Config/Baglanti.aspx?No=
WebBaseUrl = http://127.0.0.1:{port}/Config/WebAdres.aspx?No=
VersionUrl = http://127.0.0.1:{port}/Config/Surum.aspx?No=
BuildStamp = 20160331
ScrambleKey = {KEY:#x}
SessionPage = Oturum.aspx
""", encoding="cp1254")
    text = folder / "connection-text"
    text.write_text("Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=5;Database=ş;Uid=b2b_giris;Pwd=gizli;\n")
    log = open(folder / "log", "wb")
    proc = subprocess.Popen(["/usr/bin/python3", str(ROOT / "demo/backoffice.py"), "--settings", str(settings),
                             "--scramble", SCRAMBLE, "--connection-text-file", str(text), "--",
                             "-h", "127.0.0.1", "-p", str(postgres["port"]), "-U", postgres["user"],
                             "-d", postgres["db"]], stdout=subprocess.DEVNULL, stderr=log)

    def up():
        if proc.poll() is not None:
            raise AssertionError((folder / "log").read_text())
        with socket.socket() as s:
            return s.connect_ex(("127.0.0.1", port)) == 0

    wait_until(up, 20, what="the back office to listen")
    try:
        yield {"base": f"http://127.0.0.1:{port}", "log": folder / "log", "pg": postgres}
    finally:
        proc.terminate()
        proc.wait(10)
        log.close()


def get(url):
    try:
        with urllib.request.urlopen(url, timeout=10) as answer:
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
