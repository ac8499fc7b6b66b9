"""The update road end to end under Wine: the real launcher hands off, the
real updater fetches the description and the package from the
configuration service, checks them and installs, and the new launcher comes
up and signs in. Then the ways it ends without the new launcher, each with
its message, its exit code, the installed launcher untouched and nothing
left behind."""
import os
import shutil

import pytest

from config_service import Reply
from known_secrets import ACCESS_WORD
from signin_support import calls, sign_in
from update_support import (OLD_STAMP, OLDER_STAMP, UPDATER_CAPTION, HeldReply, Signing, altered, built_updater,
                            close_box, left_files, new_run, newer_launcher, pids, place_updater, ready_for_keys,
                            remove_updater, reset_state, start_updater, updater_box, updater_windows,
                            wait_updater_gone)
from wine_session import LAUNCHER_DIR, wait_until


@pytest.fixture(scope="module")
def files(tmp_path_factory, session):
    """The signed updater, the newer launcher signed by the same certificate,
    by another firm's, altered after signing and unsigned."""
    d = tmp_path_factory.mktemp("update")
    signing = Signing(d / "certs")
    newer = newer_launcher(session.exe, d / "newer.exe")
    made = {
        "updater": signing.sign(built_updater(), d / "updater-signed.exe"),
        "unsigned_updater": built_updater(),
        "newer": signing.sign(newer, d / "newer-signed.exe"),
        "newer_unsigned": newer,
        "newer_stranger": signing.sign(newer, d / "newer-stranger.exe", signing.stranger),
    }
    made["newer_altered"] = altered(made["newer"], d / "newer-altered.exe")
    # A build whose stamp is not the published version: the firm's mistake.
    made["wrong_stamp"] = signing.sign(newer_launcher(session.exe, d / "wrong.exe", OLDER_STAMP),
                                       d / "wrong-signed.exe")
    # An older build signed by the same certificate.
    made["older"] = signing.sign(newer_launcher(session.exe, d / "older.exe", "20150101"), d / "older-signed.exe")
    # The installed build itself, signed: nothing new.
    made["same"] = signing.sign(session.exe, d / "same-signed.exe")
    # A package of 4 KB that comes slowly (it is never checked: its limit ends it first).
    made["junk"] = d / "junk.exe"
    made["junk"].write_bytes(b"MZ" + b"\0" * 4094)
    return made


@pytest.fixture
def road(session, launcher, files):
    """The older launcher in its folder with the signed updater beside it, no
    updater state from an earlier test; the updater ended afterwards."""
    reset_state(session)
    folder = session.host_path(LAUNCHER_DIR)
    folder.mkdir(parents=True, exist_ok=True)
    for leftover in folder.glob("*.yeni"):
        leftover.unlink()
    shutil.copy(session.exe, folder / "ToviraB2b.exe")
    place_updater(session, files["updater"])
    yield folder
    # Every process of the road ends here, the launcher the updater started
    # too: it would hold the single-copy lock that a later updater waits for.
    remove_updater(session)


def installed(folder):
    return (folder / "ToviraB2b.exe").read_bytes()


def test_a_copied_launcher_is_brought_up_to_date_and_still_signs_in(session, service, backoffice, launcher,
                                                                     browsers, road, files):
    service.publish(exe=files["newer"])
    # The download is held until the updater's window has been seen.
    body = files["newer"].read_bytes()
    held = service.replies["exe"] = HeldReply(body, at=len(body) // 2)
    browsers.place("chrome", 1)
    # What a run killed while it wrote the new launcher left beside it goes.
    (road / "ToviraB2b.exe.yeni").write_bytes(body[:50000])
    # No remembered sign-in of an earlier test: the name typed below is the
    # whole name.
    old = launcher.start(clean=True)
    # The older build hands off and ends; the updater shows its window.
    assert old.wait_exit(60) == 0
    window = wait_until(lambda: next((w for w in updater_windows(session) if w["caption"] == UPDATER_CAPTION), None),
                        60, interval=0.2, what="the updater's window")
    assert any(c["text"] == "Brevanis" for c in window["controls"])
    held.release()
    # The new launcher comes up with the new version, its handshake done, and signs in.
    run = new_run(session, timeout=120)
    wait_updater_gone(session)
    assert installed(road) == body
    assert left_files(session) == []
    ready_for_keys(run, service, 4)
    updater_requests = [r.resource for r in service.requests]
    assert updater_requests[:4] == ["version", "version", "update", "exe"], updater_requests
    run.type_credentials("ali", "gizli")
    sign_in(run)
    wait_until(lambda: browsers.record("chrome", 1), 60, what="the browser's start")
    assert calls(backoffice) == [("ali", "gizli")]


def test_a_link_left_as_the_new_launchers_name_is_never_followed(session, service, launcher, road, files):
    victim = road.parent / "victim.txt"
    victim.write_bytes(b"another file")
    (road / "ToviraB2b.exe.yeni").symlink_to(victim)
    service.publish(exe=files["newer"])
    before = installed(road)
    text, code = run_updater(session, "Brevanis", ACCESS_WORD)
    assert code == 29 and "ToviraB2b.exe.yeni" in text and "link" in text, text
    # Nothing fetched in vain, nothing written through the link.
    assert [r.resource for r in service.requests] == []
    assert victim.read_bytes() == b"another file"
    assert (road / "ToviraB2b.exe.yeni").is_symlink()
    assert installed(road) == before
    (road / "ToviraB2b.exe.yeni").unlink()
    victim.unlink()


def run_updater(session, *arguments):
    """Starts the updater as the launcher would; returns (its message, its exit code)."""
    proc = start_updater(session, *arguments)
    box = updater_box(session, 60)
    close_box(session, box)
    return box["box_text"], proc.wait(30)


WRONG_STARTS = [
    pytest.param((), id="no-arguments"),
    pytest.param(("Brevanis",), id="firm-code-only"),
    pytest.param(("Brevanis", "Tv7Kq2Xw9Lm4Pz8Rb4"), id="wrong-word"),
    pytest.param(("Baska", ACCESS_WORD), id="other-firm"),
    pytest.param(("Brevanis", ACCESS_WORD, "fazla"), id="a-word-after"),
]


@pytest.mark.parametrize("arguments", WRONG_STARTS)
def test_a_wrong_start_says_so_and_fetches_nothing(session, service, launcher, road, arguments):
    text, code = run_updater(session, *arguments)
    assert "yalnızca Tovira B2b tarafından başlatılır" in text
    assert code == 10
    assert service.requests == []


def stalled(body):
    return Reply(body=body, drip="body", drip_every=8)


INJECTED = '16.4.1" /i "http://127.0.0.1:9/other.msi" X="'

# (files key of the package, description changes, reply of the package
# instead, files key of the updater, exit code, words of the message)
FAILURES = [
    pytest.param("newer", {"Version": "20160402"}, None, "updater", 16, "güncelleme tanımındaki sürüm (20160402)",
                 id="mismatched-description"),
    pytest.param("newer", {"ExeSha256": "0" * 64}, None, "updater", 22, "SHA-256 tutmuyor", id="wrong-hash"),
    pytest.param("newer", {"ExeSize": "1000"}, None, "updater", 21, "boyutu", id="wrong-size"),
    pytest.param("newer_unsigned", {}, None, "updater", 23, "imzasız", id="unsigned-package"),
    pytest.param("newer_altered", {}, None, "updater", 24, "imzası bozuk", id="altered-after-signing"),
    pytest.param("newer_stranger", {}, None, "updater", 25, "Baska Firma Signer", id="other-signer"),
    pytest.param("newer", {}, None, "unsigned_updater", 26, "güncelleyici imzasız", id="unsigned-updater"),
    pytest.param("newer", {"ExeUrl": "http://paket.example/ToviraB2b.exe"}, None, "updater", 15,
                 "ExeUrl https:// değil", id="plain-http-package"),
    # WinHTTP reads what stands before an '@' as user info: the host after it
    # is never taken for the loopback.
    pytest.param("newer", {"ExeUrl": "http://127.0.0.1#@192.0.2.2:9/Paket/T.exe"}, None, "updater", 15,
                 "ExeUrl https:// değil", id="loopback-as-user-info"),
    pytest.param("newer", {"ExeUrl": "http://127.0.0.1?@192.0.2.2:9/Paket/T.exe"}, None, "updater", 15,
                 "ExeUrl https:// değil", id="loopback-query-as-user-info"),
    pytest.param("newer", {}, "cut", "updater", 18, "bağlantı kesildi", id="cut-download"),
    pytest.param("newer", {}, "stalled", "updater", 19, "yanıt vermez", id="stalled-download"),
    pytest.param("newer", {}, "missing", "updater", 44, "paketi vermedi (yanıt: 404 adres bulunamadı)",
                 id="package-404"),
    pytest.param("newer", {}, "redirected", "updater", 43, "başka bir adrese yönlendiriliyor (yanıt 301)",
                 id="package-redirected"),
    pytest.param("newer", {}, "short-unannounced", "updater", 45, "bağlantı erken kapandı",
                 id="package-cut-without-length"),
    pytest.param("newer", {}, "no-description", "updater", 40, "karşılamadı (yanıt: 404 adres bulunamadı)",
                 id="no-description"),
    pytest.param("newer", {}, "huge-description", "updater", 42, "çok büyük", id="description-of-10-MB"),
    pytest.param("newer", {}, "page-for-version", "updater", 41, "sürüm metni yerine başka bir şey",
                 id="version-text-is-a-page"),
    # What the service sends as a version never reaches msiexec's command
    # line nor a file's name: the described Version alone, then both.
    pytest.param("newer", {"Version": INJECTED}, None, "updater", 15, "Version bir yapı damgası değil",
                 id="command-in-the-described-version"),
    pytest.param("newer", {"Version": INJECTED}, "injected-version", "updater", 41, "sürüm metni yerine",
                 id="command-in-both-versions"),
    # 4 KB a byte every 0.3 s (never still for the request limit): ended at
    # twice the request limit and the size at 2 KiB/s, 10 s here.
    pytest.param("junk", {}, "slow", "updater", 51, "1 dakika içinde indirilemedi", id="slow-but-moving-download"),
]


@pytest.mark.parametrize("package,changes,reply,updater,code,words", FAILURES)
def test_a_failed_update_says_why_and_leaves_the_launcher_as_it_was(session, service, launcher, road, files,
                                                                    package, changes, reply, updater, code,
                                                                    words):
    place_updater(session, files[updater])
    service.publish(exe=files[package], **changes)
    body = files[package].read_bytes()
    if reply == "cut":
        service.replies["exe"] = Reply(body=body, reset_after=len(body) // 2)
    elif reply == "stalled":
        service.replies["exe"] = stalled(body)
    elif reply == "missing":
        service.replies["exe"] = Reply(status=404, body=b"yok")
    elif reply == "redirected":
        service.replies["exe"] = Reply(status=301, headers=[("Location", "https://paket.example/T.exe")])
    elif reply == "short-unannounced":
        service.replies["exe"] = Reply(body=body[: len(body) // 2], length=False)
    elif reply == "no-description":
        service.replies["update"] = Reply(status=404, body=b"yok")
    elif reply == "huge-description":
        service.replies["update"] = Reply(body=b"#" * (10 * 1024 * 1024))
    elif reply == "page-for-version":
        service.replies["version"] = Reply(body="<html><body>Bakımdayız</body></html>".encode("utf-8"))
    elif reply == "injected-version":
        service.replies["version"] = Reply(body=INJECTED.encode())
    elif reply == "slow":
        service.replies["exe"] = Reply(body=body, drip="body", drip_every=0.3)
    before = installed(road)
    text, exit_code = run_updater(session, "Brevanis", ACCESS_WORD)
    assert words in text
    assert exit_code == code
    assert "<html" not in text and "other.msi" not in text and len(text) < 400
    assert installed(road) == before
    assert left_files(session) == []
    assert not pids(session, "ToviraB2b.exe"), "the launcher is not started again"


def test_cancel_while_downloading_stops_at_once_and_leaves_nothing(session, service, launcher, road, files):
    service.publish(exe=files["newer"])
    body = files["newer"].read_bytes()
    # Moving, but slowly: the window shows the bytes so far.
    service.replies["exe"] = Reply(body=body, drip="body", drip_every=0.02)
    proc = start_updater(session, "Brevanis", ACCESS_WORD)

    def downloading():
        for w in updater_windows(session):
            texts = [c["text"] for c in w["controls"]]
            if "Yeni sürüm indiriliyor..." in texts and any(t.endswith(" KB") and "/" in t for t in texts):
                return w
        return None
    window = wait_until(downloading, 60, interval=0.2, what="the download to show its bytes")
    cancel = next(c for c in window["controls"] if c["text"] == "İptal")
    session.press(cancel["hwnd"])
    assert proc.wait(15) == 27
    assert not updater_windows(session)
    assert installed(road) == session.exe.read_bytes()
    assert left_files(session) == []


def test_the_updater_waits_for_the_launcher_and_a_second_one_is_refused(session, service, launcher, road,
                                                                        files):
    # A launcher that stays (no hand-off) holds its single-copy lock.
    old = launcher.start_ready(clean=False)
    service.publish(exe=files["newer"])
    first = start_updater(session, "Brevanis", ACCESS_WORD)
    wait_until(lambda: any(w["caption"] == UPDATER_CAPTION and w["class"] != "#32770"
                           for w in updater_windows(session)), 30, what="the first updater's window")
    second = start_updater(session, "Brevanis", ACCESS_WORD)
    box = updater_box(session, 30)
    assert "Güncelleme zaten sürüyor" in box["box_text"]
    close_box(session, box)
    assert second.wait(20) == 11
    # Nothing was fetched while the launcher ran; once it has ended the first
    # updater goes on to the new launcher.
    assert [r.resource for r in service.requests] == ["version", "connection", "webbase"]
    session.run_tool("readback.exe", "--close", old.main_window()["hwnd"])
    assert old.wait_exit(30) == 0
    run = new_run(session)
    assert first.wait(30) == 0
    assert installed(road) == files["newer"].read_bytes()
    session.run_tool("readback.exe", "--close", run.main_window()["hwnd"])


# (files key of the package served as the launcher, words of the message)
NOT_THE_LAUNCHER = [
    # The firm's signed updater: it would lock the customer out.
    pytest.param("updater", "ToviraB2bTm.exe", id="the-signed-updater"),
    # A build whose stamp is not the published version: the firm's mistake.
    pytest.param("wrong_stamp", f"ToviraB2b.exe, Brevanis, {OLDER_STAMP}", id="another-stamp"),
]


@pytest.mark.parametrize("package,words", NOT_THE_LAUNCHER)
def test_a_signed_program_that_is_not_the_described_launcher_is_not_installed(session, service, launcher, road,
                                                                                files, package, words):
    service.publish(exe=files[package])
    before = installed(road)
    text, code = run_updater(session, "Brevanis", ACCESS_WORD)
    assert code == 50, text
    assert "Tovira B2b 20160401 sürümü değil" in text and words in text, text
    assert installed(road) == before
    assert left_files(session) == []
    assert not pids(session, "ToviraB2b.exe")


def test_an_older_build_is_never_installed(session, service, launcher, road, files):
    service.publish(version="20150101", exe=files["older"])
    before = installed(road)
    text, code = run_updater(session, "Brevanis", ACCESS_WORD)
    assert code == 47, text
    assert "Yayımlanan sürüm (20150101), kurulu sürümden (20160331) daha eski" in text, text
    assert service.requests_for("exe") == []
    assert installed(road) == before
    assert left_files(session) == []
    assert not pids(session, "ToviraB2b.exe")


def test_with_nothing_new_published_the_launcher_is_started_and_nothing_fetched(session, service, launcher, road,
                                                                                 files):
    service.publish(version=OLD_STAMP, exe=files["same"])
    before = installed(road)
    proc = start_updater(session, "Brevanis", ACCESS_WORD)
    new_run(session, timeout=120)
    assert proc.wait(60) == 0
    assert service.requests_for("exe") == []
    assert installed(road) == before
    assert left_files(session) == []


def plant(kind, link, victim):
    if kind == "hard":
        os.link(victim, link)
    else:
        link.symlink_to(victim)


@pytest.mark.parametrize("kind", ["hard", "symbolic"])
def test_a_link_planted_as_the_new_launchers_name_during_the_download_is_not_written_through(
        session, service, launcher, road, files, kind):
    victim = road.parent / "victim.txt"
    victim.write_bytes(b"24 bytes of the user's..")
    service.publish(exe=files["newer"])
    body = files["newer"].read_bytes()
    held = service.replies["exe"] = HeldReply(body, at=len(body) // 2)
    before = installed(road)
    proc = start_updater(session, "Brevanis", ACCESS_WORD)
    # After the start's removal of a leftover: the download has begun.
    assert held.started.wait(60)
    link = road / "ToviraB2b.exe.yeni"
    plant(kind, link, victim)
    held.release()
    box = updater_box(session, 60)
    close_box(session, box)
    assert proc.wait(30) == 29
    assert "ToviraB2b.exe.yeni" in box["box_text"], box["box_text"]
    assert victim.read_bytes() == b"24 bytes of the user's.."
    assert installed(road) == before
    assert not pids(session, "ToviraB2b.exe")
    assert link.is_symlink() == (kind == "symbolic")
    link.unlink()
    victim.unlink()


# (kind of link, exit code): a hard link is only a name, removed like a
# leftover; a symbolic one leads to another file and is left alone.
@pytest.mark.parametrize("kind,code", [("hard", 0), ("symbolic", 28)])
def test_a_link_planted_as_the_staging_files_name_is_not_written_through(session, service, launcher, road, files,
                                                                           kind, code):
    victim = road.parent / "victim.txt"
    victim.write_bytes(b"24 bytes of the user's..")
    service.publish(exe=files["newer"])
    local = next(p for p in session.host_path(r"C:\users").glob("*/AppData/Local") if p.parts[-3] != "Public")
    staging = local / "Tovira B2b/Guncelleme-Brevanis/indirilen"
    staging.mkdir(parents=True, exist_ok=True)
    link = staging / "ToviraB2b-yeni.exe"
    plant(kind, link, victim)
    proc = start_updater(session, "Brevanis", ACCESS_WORD)
    if code == 0:
        new_run(session, timeout=120)
        assert installed(road) == files["newer"].read_bytes()
    else:
        box = updater_box(session, 60)
        close_box(session, box)
        assert "ToviraB2b-yeni.exe" in box["box_text"] and "link" in box["box_text"], box["box_text"]
        assert service.requests_for("exe") == []
    assert proc.wait(60) == code
    assert victim.read_bytes() == b"24 bytes of the user's.."
    victim.unlink()
