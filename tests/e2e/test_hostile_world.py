"""A hostile world beside the service's: a full disk under the remember-me
file, a database backend that stops answering in the middle of a call."""
import time

import pytest

from config_service import read_settings
from hostile_support import StoppableBackend, fill, small_file_system
from helpers import error_box
from launcher import CONTROL_IDS
from remember_support import DATA_DIR as REMEMBER_DIR, older_form
from wine_session import wait_until

REMEMBER_FILE = REMEMBER_DIR + r"\tovirab2b"
WEB_BASE = "HTTP://portal.test:8080"
SIGN_IN_LIMIT = int(read_settings()["SignInTimeout"])
BTN_GIRIS, CHB_HATIRLA, EDIT_SIFRE = (CONTROL_IDS[n] for n in ("BTN_GIRIS", "CHB_HATIRLA", "EDIT_SIFRE"))


def older_form_line(record: str) -> bytes:
    """A record in the older form, ending its line as an older launcher wrote it."""
    return older_form(record) + b"\r\n"


@pytest.fixture
def backend(postgres, service):
    db = StoppableBackend(postgres)
    service.healthy(db.connection_text(), WEB_BASE)
    try:
        yield db
    finally:
        db.remove()


def test_a_save_on_a_full_disk_keeps_the_earlier_file_whole(session, service, backend, launcher):
    folder = session.host_path(REMEMBER_DIR)
    with small_file_system(folder, size_kib=64):
        earlier = older_form_line("123456 - ABC|ali|eski|")
        (folder / "tovirab2b").write_bytes(earlier)
        fill(folder)
        run = launcher.start_ready(clean=False)
        assert run.control(CHB_HATIRLA)["checked"] == 1
        # A password longer than a block of the file system: rewritten in
        # place, the old file's block would be given back first and the new
        # content cut at it.
        session.run_tool("set_text.exe", run.control(EDIT_SIFRE)["hwnd"], "p", "6000")
        wait_until(lambda: len(run.control(EDIT_SIFRE)["text"]) == 6000, 10, what="the long password")
        # The save after the sign-in's answer meets the full disk.
        run.click(run.control(BTN_GIRIS))
        box = error_box(run)
        assert "tovirab2b" in box["box_text"], box["box_text"]
        run.press_ok(box)
        assert (folder / "tovirab2b").read_bytes() == earlier, "the earlier file is whole"
        assert sorted(p.name for p in folder.iterdir()) == ["filler", "filler-tail", "tovirab2b"], \
            "no new file is left beside it"
        run.kill()
        # The next start restores the earlier sign-in.
        fresh = launcher.new().start_ready(clean=False)
        assert fresh.control(CONTROL_IDS["EDIT_KULADI"])["text"] == "ali"
        assert fresh.control(CHB_HATIRLA)["checked"] == 1


def test_a_stopped_backend_ends_the_try_at_the_limit_and_the_next_try_signs_in(session, service, backend, launcher):
    session.place_browser("chrome", 1)
    run = launcher.start_ready()
    run.type_credentials("ali", "gizli")
    backend.stop()
    started = time.monotonic()
    run.click(run.control(BTN_GIRIS))
    box = error_box(run, timeout=SIGN_IN_LIMIT + 60)
    took = time.monotonic() - started
    print(f"stopped backend: the general error display after {took:.1f} s (limit {SIGN_IN_LIMIT} s)")
    assert took <= SIGN_IN_LIMIT + 5, f"{took:.1f} s for a limit of {SIGN_IN_LIMIT} s"
    run.press_ok(box)
    assert run.is_running() and run.main_window() is not None
    # The stopped call and its connection are given up: the next try
    # connects again, while the old backend is still stopped.
    run.click(run.control(BTN_GIRIS))
    assert run.wait_exit(30) == 0
