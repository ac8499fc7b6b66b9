"""The updater's window as the user and a screen reader meet it: whole and
like its reference at 96 and 144 dpi while a download moves (the firm's
name, the step, the bar and the bytes so far and in all, "İptal"), and its
controls' accessible names."""
import json

import pytest

from known_secrets import ACCESS_WORD
from picture_support import assert_looks_like, client_rect, grab, park_pointer, unpainted
from update_support import (PausedReply, Signing, UPDATER_CAPTION, built_updater, close_box, newer_launcher,
                            place_updater, remove_updater, reset_state, start_updater, updater_windows)
from wine_session import LAUNCHER_DIR, wait_until


@pytest.fixture(scope="module")
def signed(tmp_path_factory, session):
    d = tmp_path_factory.mktemp("update-window")
    signing = Signing(d / "certs")
    return {"updater": signing.sign(built_updater(), d / "updater.exe"),
            "newer": signing.sign(newer_launcher(session.exe, d / "newer-unsigned.exe"), d / "newer.exe")}


class UpdaterView:
    """The updater's window in the shape the picture helpers take."""

    def __init__(self, session):
        self.session = session

    def main_window(self):
        return next((w for w in updater_windows(self.session)
                     if w["caption"] == UPDATER_CAPTION and w["class"] != "#32770"), None)


# "444 KB", the size the references show.
PICTURED_SIZE = 444 * 1024


@pytest.fixture
def downloading(session, service, launcher, signed):
    """The updater in the middle of a download that moves slowly: 178 KB of
    the package so far, then one byte every 3 s."""
    def start():
        reset_state(session)
        folder = session.host_path(LAUNCHER_DIR)
        folder.mkdir(parents=True, exist_ok=True)
        (folder / "ToviraB2b.exe").write_bytes(session.exe.read_bytes())
        place_updater(session, signed["updater"])
        # A package of the pictures' size, whatever the launcher's: the download
        # is cancelled before its hash is looked at.
        service.publish(exe=signed["newer"], ExeSize=str(PICTURED_SIZE))
        body = signed["newer"].read_bytes()[:PICTURED_SIZE].ljust(PICTURED_SIZE, b"\0")
        service.replies["exe"] = PausedReply(body, at=1024 * 177 + 1)
        proc = start_updater(session, "Brevanis", ACCESS_WORD)
        view = UpdaterView(session)

        def steady():
            w = view.main_window()
            return w if w and any(c["text"].startswith("178 KB / ") for c in w["controls"]) else None
        wait_until(steady, 60, interval=0.3, what="the download to show 178 KB")
        return proc, view
    started = []
    yield lambda: started.append(start()) or started[-1]
    for proc, view in started:
        window = view.main_window()
        if window:
            cancel = next(c for c in window["controls"] if c["text"] == "İptal")
            session.press(cancel["hwnd"])
        for box in [w for w in updater_windows(session) if w["class"] == "#32770"]:
            close_box(session, box)
        proc.wait(30)
    remove_updater(session)


@pytest.mark.parametrize("value", [96, 144])
def test_the_window_while_downloading_at_each_dpi(session, dpi, downloading, value):
    dpi(value)
    park_pointer(session)
    proc, view = downloading()
    window = view.main_window()
    assert window["client"]["w"] == 400 * value // 96
    img = grab(session, client_rect(window))
    assert unpainted(img, value) is None
    assert_looks_like(view, f"updater-downloading-{value}dpi", whole=False)


def test_a_screen_reader_names_every_control(session, downloading):
    proc, view = downloading()
    out = json.loads(session.run_tool("msaa.exe", UPDATER_CAPTION).decode("utf-8"))
    # Standard controls: Wine's standard objects give their names (the roles
    # it reports are the client's for every kind).
    names = {c["name"] for c in out["controls"]}
    assert {"Brevanis", "Yeni sürüm indiriliyor...", "İlerleme", "İptal"} <= names, names
    assert any(n.startswith("178 KB / ") for n in names), names
