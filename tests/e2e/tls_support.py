"""Certificates of the tests' own, made with openssl at test time: a root
that the test prefix trusts, one that it does not, and server certificates
signed by them (right host, another host, expired) or by themselves."""
import datetime
import ssl
import subprocess
from pathlib import Path

import pytest

from wine_session import HarnessError, built_exe, built_settings

TRUSTED_ROOT = "Tovira Test Root"
UNTRUSTED_ROOT = "Tovira Untrusted Root"

_CA_CONFIG = """[ca]
default_ca = test
[test]
dir = {folder}
database = {folder}/index.txt
new_certs_dir = {folder}
serial = {folder}/serial
default_md = sha256
policy = any
unique_subject = no
[any]
commonName = supplied
"""


class Pki:
    """Roots and server certificates in `folder`; every server certificate
    shares one key."""

    def __init__(self, folder):
        self.folder = Path(folder)
        self.folder.mkdir(parents=True, exist_ok=True)
        self.key = self._key("server")
        self.roots = {}

    def _openssl(self, *args):
        subprocess.run(["openssl", *args], cwd=self.folder, check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.PIPE, timeout=60)

    def _key(self, name):
        path = self.folder / f"{name}.key"
        self._openssl("genpkey", "-algorithm", "RSA", "-pkeyopt", "rsa_keygen_bits:2048", "-out", str(path))
        return path

    def root(self, name):
        """A root certificate (PEM) and its key, made once per name."""
        if name not in self.roots:
            stem = name.replace(" ", "-").lower()
            key = self._key(stem)
            cert = self.folder / f"{stem}.pem"
            self._openssl("req", "-x509", "-new", "-key", str(key), "-out", str(cert), "-days", "30",
                          "-subj", f"/CN={name}", "-addext", "basicConstraints=critical,CA:TRUE",
                          "-addext", "keyUsage=critical,keyCertSign,cRLSign")
            folder = self.folder / stem
            folder.mkdir(exist_ok=True)
            (folder / "index.txt").write_text("")
            (folder / "serial").write_text("1000\n")
            (folder / "ca.cnf").write_text(_CA_CONFIG.format(folder=folder))
            self.roots[name] = (cert, key, folder)
        return self.roots[name][0]

    def root_der(self, name):
        der = self.folder / (self.root(name).stem + ".der")
        self._openssl("x509", "-in", str(self.root(name)), "-outform", "DER", "-out", str(der))
        return der

    def server(self, label, host, root=TRUSTED_ROOT, start="-1d", end="+30d"):
        """A server certificate for `host` (a name or an IPv4 address) signed by
        `root`, valid from start to end (openssl ca's -startdate/-enddate
        forms, or days relative to now as "+30d"/"-1d"); root=None: self-signed.
        Returns the PEM file of the certificate and the chain above it."""
        ext = self.folder / f"{label}.ext"
        san = f"IP:{host}" if host.replace(".", "").isdigit() else f"DNS:{host}"
        ext.write_text(f"subjectAltName={san}\nbasicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature,"
                       f"keyEncipherment\nextendedKeyUsage=serverAuth\n")
        cert = self.folder / f"{label}.pem"
        if root is None:
            self._openssl("req", "-x509", "-new", "-key", str(self.key), "-out", str(cert), "-days", "30",
                          "-subj", f"/CN={host}", "-addext", f"subjectAltName={san}")
            return cert
        root_cert = self.root(root)
        _, root_key, folder = self.roots[root]
        csr = self.folder / f"{label}.csr"
        self._openssl("req", "-new", "-key", str(self.key), "-out", str(csr), "-subj", f"/CN={host}")
        self._openssl("ca", "-batch", "-notext", "-config", str(folder / "ca.cnf"), "-cert", str(root_cert),
                      "-keyfile", str(root_key), "-in", str(csr), "-out", str(cert), "-extfile", str(ext),
                      "-startdate", _date(start), "-enddate", _date(end))
        chain = self.folder / f"{label}-chain.pem"
        chain.write_bytes(cert.read_bytes() + root_cert.read_bytes())
        return chain

    def context(self, chain):
        """A server-side TLS context that presents `chain`."""
        ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        ctx.load_cert_chain(str(chain), str(self.key))
        return ctx


def _date(when):
    """openssl ca's date form (YYYYMMDDHHMMSSZ) of "+Nd"/"-Nd" from now, or as given."""
    if when[:1] not in "+-":
        return when
    moment = datetime.datetime.now(datetime.timezone.utc) + datetime.timedelta(days=int(when[:-1]))
    return moment.strftime("%Y%m%d%H%M%SZ")


@pytest.fixture(scope="module")
def pki(session, request):
    """The test certificates of the HTTPS build's tests (a module's own); the
    trusted root goes into the prefix's Root store. `good` is the service's
    certificate of the trusted root, `self_signed` one the PC cannot trust."""
    exe, settings = built_exe(https=True), built_settings(https=True)
    if not exe.is_file() or not settings.is_file():
        raise HarnessError(f"the HTTPS build is missing: {exe} (scripts/build.sh makes it)")
    pki = Pki(session.tmp / "pki" / request.module.__name__)
    target = session.host_path(r"C:\Tools\tovira-test-root.der")
    target.write_bytes(pki.root_der(TRUSTED_ROOT).read_bytes())
    assert session.run_tool("trust_root.exe", r"C:\Tools\tovira-test-root.der").strip() == b"trusted"
    pki.good = pki.server("good", "localhost")
    pki.self_signed = pki.server("self-signed", "localhost", root=None)
    return pki
