#!/usr/bin/env python3
"""Checks that no secret of the tests (tests/e2e/known_secrets.py) stands in
any output of a test run: the logs and files under the output folder, their
names included, and the other files given. Allowed: the remember-me file,
which holds the credentials protected, and, for the access word only, the
updater stand-in's record of its command line.

Each secret is looked for as UTF-8, Windows-1254, UTF-16LE and JSON-escaped
text. Secrets shorter than 5 characters are too common to look for and are
listed as not checked. Prints where each one was found, naming the secret but
never showing it; exits 1 when any was found.
Usage: check_secrets.py <output folder> [more files...]"""
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "e2e"))
from known_secrets import secrets  # noqa: E402

MIN_LENGTH = 5
REMEMBER_FILE = ("ToviraB2B", "Brevanis", "tovirab2b")
UPDATER_RECORD = "ToviraB2bTm.exe.json"
ACCESS_WORD = "the updater's access word"


def forms(text):
    out = {text.encode("utf-8"), text.encode("utf-16-le")}
    try:
        out.add(text.encode("cp1254"))
    except UnicodeEncodeError:
        pass
    escaped = text.encode("ascii", "backslashreplace").replace(b"\\x", b"\\u00")
    out.add(escaped)
    out.add(escaped.replace(b"\\u", b"\\\\u"))
    return out


def allowed(path, what):
    if tuple(path.parts[-3:]) == REMEMBER_FILE:
        return True
    return what == ACCESS_WORD and path.name == UPDATER_RECORD


def main(argv):
    folder = Path(argv[1])
    files = [p for p in sorted(folder.rglob("*")) if p.is_file()] + [Path(p) for p in argv[2:]]
    checked, unchecked = [], []
    for what, text in secrets():
        (checked if len(text) >= MIN_LENGTH else unchecked).append((what, text, forms(text)))
    found = []
    for path in files:
        data = path.read_bytes()
        name = str(path.relative_to(folder) if path.is_relative_to(folder) else path).encode()
        for what, _, patterns in checked:
            if allowed(path, what):
                continue
            if any(p in data for p in patterns):
                found.append(f"{what} stands in {path}")
            if any(p in name for p in patterns):
                found.append(f"{what} stands in the name {path}")
    print(f"secrets check: {len(checked)} secrets looked for in {len(files)} files"
          + (f"; too short to look for: {', '.join(w for w, _, _ in unchecked)}" if unchecked else ""))
    for line in found:
        print("LEAK: " + line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
