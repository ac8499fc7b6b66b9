"""Certificates made at test time for the signing tests, and the check of a
signature against a root (openssl, osslsigncode)."""
from helpers import run


def make_certificates(d):
    """A test root, another root, and a code-signing certificate the first
    issued, in a PFX with a password (and in one without its key), in folder d."""
    d.mkdir(parents=True, exist_ok=True)

    def ssl(*args):
        result = run(["openssl", *args], cwd=d)
        assert result.returncode == 0, result.stderr

    for name in ("root", "other"):
        ssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", f"{name}.key", "-out", f"{name}.pem",
            "-days", "2", "-subj", f"/CN=Tovira Test {name}", "-addext", "basicConstraints=critical,CA:TRUE",
            "-addext", "keyUsage=critical,keyCertSign")
    ssl("req", "-newkey", "rsa:2048", "-nodes", "-keyout", "signer.key", "-out", "signer.csr",
        "-subj", "/CN=Tovira Test Signer/O=Brevanis")
    (d / "ext").write_text("basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\n"
                           "extendedKeyUsage=codeSigning\n")
    ssl("x509", "-req", "-in", "signer.csr", "-CA", "root.pem", "-CAkey", "root.key", "-CAcreateserial",
        "-out", "signer.pem", "-days", "2", "-extfile", "ext")
    password = "Gizli-Söz 42"
    ssl("pkcs12", "-export", "-out", "signer.pfx", "-inkey", "signer.key", "-in", "signer.pem",
        "-certfile", "root.pem", "-passout", f"pass:{password}")
    # The same certificate exported without its private key.
    ssl("pkcs12", "-export", "-nokeys", "-out", "nokey.pfx", "-in", "signer.pem", "-passout", f"pass:{password}")
    return {"dir": d, "pfx": d / "signer.pfx", "nokey": d / "nokey.pfx", "root": d / "root.pem",
            "other": d / "other.pem", "password": password}


def verify(path, root):
    return run(["osslsigncode", "verify", "-in", str(path), "-CAfile", str(root)])
