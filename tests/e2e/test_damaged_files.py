"""Damaged local files under Wine: the real exe starts on a remember-me file
that is not what it wrote, or on a data folder that is not a folder, and ends
in the outcome its rules give. Another user's blob, an empty file, a folder in
the file's place and a file in the product folder's place are in
test_remembered_signin.py; this table adds the rest.

| case                      | outcome                                                 |
|---------------------------|---------------------------------------------------------|
| random bytes, 4 KiB       | read in the older form; whole fields restored; ticked   |
| random bytes, 10 MB       | the same, and the window is ready as usual              |
| own blob cut to half      | refused, but it bears the protection's header: nothing  |
|                           | restored, ticked                                        |
| own blob cut inside its   | no header: read in the older form; ticked               |
| header (10 bytes)         |                                                         |
| a file named like the     | no remember-me file is found; ticking fails in the      |
| data folder               | general error display and the box stays ticked          |

In every case no box shows at start and the file is left as it was."""
import random
import re
import shutil

import pytest

from config_service import read_settings, scramble
from launcher import CONTROL_IDS
from remember_support import DATA_DIR, REMEMBER_FILE as FILE, fresh_data_dir
from wine_session import wait_until

FILE_AS_OPENED = FILE
EDIT_KULADI, EDIT_SIFRE, CHB_HATIRLA = (CONTROL_IDS[n] for n in ("EDIT_KULADI", "EDIT_SIFRE", "CHB_HATIRLA"))
RECORD = "123456 - ABC|veli|kendi|"


def cp1254_text(data: bytes) -> str:
    """The launcher's reading of bytes: Windows-1254, the code page's holes as
    the C1 control of the same value; a window text ends at a zero."""
    text = "".join(bytes([b]).decode("cp1254", errors="ignore") or chr(b) for b in data)
    return text.split("\0")[0]


def older_form_fields(content: bytes):
    """User name and password as the older form gives them (None: not restored)."""
    body = content.split(b"\0")[0]
    lines = re.split(rb"\r\n|\r|\n", body)
    if lines[-1] == b"":
        lines.pop()
    record = scramble(b"".join(line + b"\r\n" for line in lines), read_settings()["ScrambleKey"])
    fields = []
    while b"|" in record:
        bar = record.index(b"|")
        fields.append(record[:bar])
        record = record[bar + 1:][:255]
    return [cp1254_text(fields[i]) if len(fields) > i else "" for i in (1, 2)]


def random_bytes(size, seed):
    """Seeded, so a failure comes back; the seeds chosen give both fields, the
    first with a CR, an LF and bytes the code page leaves undefined."""
    return random.Random(seed).randbytes(size)


def own_blob(session):
    assert session.run_tool("protect_other.exe", FILE, RECORD, "--this-user") == b""
    return session.host_path(FILE).read_bytes()


CASES = {
    "random-4KiB": lambda session: random_bytes(4096, 29),
    "random-10MB": lambda session: random_bytes(10 * 1024 * 1024, 80),
    "own-blob-cut-to-half": lambda session: (lambda b: b[:len(b) // 2])(own_blob(session)),
    "own-blob-cut-inside-its-header": lambda session: own_blob(session)[:10],
}


@pytest.mark.parametrize("case", CASES)
def test_a_damaged_remember_me_file_is_read_by_the_rules_and_left_alone(session, service, launcher, case):
    fresh_data_dir(session)
    content = CASES[case](session)
    path = session.host_path(FILE)
    path.write_bytes(content)
    before = path.stat().st_mtime_ns
    if case.startswith("own-blob-cut-to"):
        user, password = "", ""  # bears the header: another user's, as far as anyone can tell
    else:
        user, password = older_form_fields(content)

    run = launcher.start_ready(clean=False)
    assert not run.boxes()
    assert run.control(EDIT_KULADI)["text"] == user
    assert run.text_is(EDIT_SIFRE, password)
    assert run.control(CHB_HATIRLA)["checked"] == 1
    assert path.stat().st_mtime_ns == before and path.read_bytes() == content


def test_a_file_in_the_data_folders_place_fails_only_when_saving(session, service, launcher):
    shutil.rmtree(session.host_path(r"C:\ToviraB2B"), ignore_errors=True)
    session.host_path(r"C:\ToviraB2B").mkdir()
    session.host_path(DATA_DIR).write_bytes(b"in the way")
    run = launcher.start_ready(clean=False)
    assert not run.boxes()
    assert run.control(CHB_HATIRLA)["checked"] == 0
    run.type_credentials("ali", "sifre")
    run.click(run.control(CHB_HATIRLA))
    box = run.wait_for_box()
    assert box["caption"] == "Tovira B2b" and box["icon"] == "error"
    assert box["box_text"].startswith(f'Cannot create file "{FILE_AS_OPENED}.new". '), box["box_text"]
    run.press_ok(box)
    wait_until(lambda: run.control(CHB_HATIRLA)["checked"] == 1, 10, what="the box to stay ticked")
    assert session.host_path(DATA_DIR).read_bytes() == b"in the way"
