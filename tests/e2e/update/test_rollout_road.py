"""The firm's publishing road end to end: a build's folder as the ship build
describes it, copied into the reference back office's published folder and
then its version text; under Wine the older build's launcher hands off, its
updater takes the newer build from the back office, starts it and reports
how the run ended, and the roll-out page shows that report. Two real builds
of two stamps (build/win32-test/rollout/<stamp>/), signed at test time."""
import fcntl
import re
import shutil
import tempfile
from pathlib import Path

import pytest

from backoffice_support import describe_folder, port_of, start_office, stop_office
from browser_support import page_dom, screenshot
from database_support import psql
from known_secrets import ACCESS_WORD
from update_support import (Signing, close_box, new_run, remove_updater, reset_state, start_updater, updater_box,
                            wait_updater_gone)
from wine_session import LAUNCHER_DIR, ROOT, UPDATER, wait_until

OLD, NEW = "20160331", "20160401"
BUILDS = ROOT / "build/win32-test/rollout"
SETTINGS = ROOT / f"build/test-settings-rollout-{OLD}.ini"


@pytest.fixture
def builds(tmp_path):
    """The older build's launcher and signed updater, the newer launcher
    signed by the same certificate."""
    if not all((BUILDS / stamp / "ToviraB2b.exe").is_file() for stamp in (OLD, NEW)) or not SETTINGS.is_file():
        pytest.skip("the roll-out builds are not built (scripts/build.sh builds them)")
    signing = Signing(tmp_path / "certs")
    return {"launcher": BUILDS / OLD / "ToviraB2b.exe",
            "updater": signing.sign(BUILDS / OLD / UPDATER, tmp_path / "updater.exe"),
            "newer": signing.sign(BUILDS / NEW / "ToviraB2b.exe", tmp_path / "newer.exe")}


@pytest.fixture
def office(postgres, connection_text, tmp_path):
    """The reference back office on the builds' own port, publishing from a
    folder; the port is one for all workers, so they take turns."""
    with open(Path(tempfile.gettempdir()) / f"tovira-rollout-{port_of(SETTINGS)}.lock", "a") as turn:
        fcntl.flock(turn, fcntl.LOCK_EX)
        yield from serve_office(postgres, connection_text, tmp_path)


def serve_office(postgres, connection_text, tmp_path):
    published = tmp_path / "yayin"
    published.mkdir()
    text = tmp_path / "connection-text"
    text.write_text(connection_text)
    psql(postgres, "-c", "DROP TABLE IF EXISTS b2b_guncelleme_rapor")
    log = tmp_path / "backoffice.log"
    proc = start_office(SETTINGS, postgres, text, log, ["--publish", str(published)])
    try:
        yield {"base": f"http://127.0.0.1:{port_of(SETTINGS)}", "published": published, "log": log, "pg": postgres}
    finally:
        stop_office(proc)


def publish(office, builds, folder, spoil=None):
    """The newer build's folder as the ship build leaves it with --publish-url,
    copied into the published folder, then, last, its version text."""
    folder.mkdir(parents=True)
    shutil.copy(builds["newer"], folder / "ToviraB2b.exe")
    describe_folder(folder, office["base"], NEW)
    shutil.copytree(folder, office["published"] / folder.name)
    if spoil:
        spoil(office["published"] / folder.name / "guncelleme.txt")
    shutil.copy(folder / "surum.txt", office["published"] / "surum.txt")


def place_builds(session, builds):
    reset_state(session)
    place = session.host_path(LAUNCHER_DIR)
    place.mkdir(parents=True, exist_ok=True)
    shutil.copy(builds["launcher"], place / "ToviraB2b.exe")
    shutil.copy(builds["updater"], place / UPDATER)
    return place


def rollout_section(office, version):
    """The version's section of the roll-out page, as the browser shows it, once it is there."""
    page = office["base"] + "/Yonetim/Dagitim"
    return wait_until(lambda: re.search(rf'<section class="surum" data-version="{version}">(.*?)</section>',
                                        page_dom(page), re.S), 30, interval=1, what="the report on the page").group(1)


def test_a_published_update_reaches_the_pc_and_its_report_shows_on_the_rollout_page(session, launcher, builds,
                                                                                   office, tmp_path):
    publish(office, builds, tmp_path / "dist" / f"Brevanis-{NEW}")
    place = place_builds(session, builds)
    try:
        old = launcher.start(clean=False, exe=builds["launcher"])
        assert old.wait_exit(30) == 0
        run = new_run(session)
        assert (place / "ToviraB2b.exe").read_bytes() == builds["newer"].read_bytes()
        wait_updater_gone(session)
        session.run_tool("readback.exe", "--close", run.main_window()["hwnd"])
    finally:
        remove_updater(session)

    section = rollout_section(office, NEW)
    assert re.search(r'<b class="toplam">1</b>.*<b class="yeni">1</b>', section, re.S)
    assert re.search(r'data-code="0"><td class="kod">0</td><td class="metin">Yeni sürüm başlatıldı</td>'
                     r'<td class="sayi">1</td>', section)
    screenshot(office["base"] + "/Yonetim/Dagitim", "rollout-after-the-road", height=700)
    # What the updater sent: the firm, both versions, the road, its end.
    row = psql(office["pg"], "-c", "SELECT firma, onceki, sonraki, yayin, yol, kod FROM b2b_guncelleme_rapor")
    assert row == f"Brevanis|{OLD}|{NEW}|{NEW}|exe|0"
    assert "GET /Guncelleme/Rapor.aspx kept -> 200" in office["log"].read_text()


def test_a_failed_run_reports_while_its_message_shows_and_keeps_its_exit_code(session, launcher, builds, office,
                                                                             tmp_path):
    def wrong_checksum(description):
        description.write_text(re.sub(r"ExeSha256=\w+", "ExeSha256=" + "0" * 64, description.read_text()))
    publish(office, builds, tmp_path / "dist" / f"Brevanis-{NEW}", wrong_checksum)
    place = place_builds(session, builds)
    try:
        updater = start_updater(session, "Brevanis", ACCESS_WORD)
        box = updater_box(session)
        assert "SHA-256 tutmuyor" in box["box_text"]
        # The report is on the page while the message still shows.
        section = rollout_section(office, NEW)
        assert re.search(r'<b class="toplam">1</b>.*<b class="yeni">0</b>.*<b class="hatali">1</b>', section, re.S)
        assert 'data-code="22"><td class="kod">22</td><td class="metin">İndirilen paket tanımdakiyle aynı değil' \
            in section
        close_box(session, box)
        assert updater.wait(30) == 22
        assert (place / "ToviraB2b.exe").read_bytes() == builds["launcher"].read_bytes()
    finally:
        remove_updater(session)
    row = psql(office["pg"], "-c", "SELECT firma, onceki, sonraki, yayin, yol, kod FROM b2b_guncelleme_rapor")
    assert row == f"Brevanis|{OLD}|{OLD}|{NEW}|exe|22"
