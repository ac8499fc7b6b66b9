"""The secrets of the tests, which no output of a test run may repeat: the
updater's access word of the test build, the password in the connection text
that the configuration service hands out, and the passwords of the test users
of the back-office fixtures (the sign-in tests' function and the demo users
the whole-road tests load)."""
import re
from pathlib import Path

from config_service import read_settings

ROOT = Path(__file__).resolve().parents[2]

# The updater's access word of the test build, as its settings give it.
ACCESS_WORD = read_settings()["UpdaterAccessWord"]

# In every connection text of the fixtures; the test server trusts its local
# clients, so the password is carried without being checked.
CONNECTION_PASSWORD = "Bgl.Sifre-7Qz4"

# Where the fixtures keep their users' passwords, and how to find them there.
_USER_SOURCES = [
    (ROOT / "tests/e2e/test_signin.py", re.compile(r"kuladi = '([^']*)' AND sifre = '([^']*)'")),
    (ROOT / "demo/sql/postgres-demo-users.sql", re.compile(r"\('([^']*)',[^\n]*crypt\('([^']*)'")),
]


def secrets():
    """(what, text) for every secret, `what` naming it without showing it."""
    found = [("the updater's access word", ACCESS_WORD),
             ("the connection text's password", CONNECTION_PASSWORD)]
    for source, pattern in _USER_SOURCES:
        for user, password in pattern.findall(source.read_text(encoding="utf-8")):
            found.append((f"the password of the test user {user!r} ({source.name})", password))
    return found
