"""The demo's browser bridge (demo/browser_bridge.py) as it runs: a request
in its spool folder starts this machine's browser, here a recording
stand-in named chromium on the PATH, with a profile and a home of the
demo's own, never the user's."""
import json
import os
import stat
import subprocess
import sys

import pytest

from wine_session import ROOT, wait_until

RECORDING_BROWSER = """#!/bin/sh
# Records how it was started, one argument a line, then its HOME.
{ for a in "$@"; do printf '%s\\n' "$a"; done; printf 'HOME=%s\\n' "$HOME"; } > "$BRIDGE_RECORD.partial"
mv "$BRIDGE_RECORD.partial" "$BRIDGE_RECORD"
"""


@pytest.fixture
def bridge(tmp_path):
    bin_dir = tmp_path / "bin"
    bin_dir.mkdir()
    browser = bin_dir / "chromium"
    browser.write_text(RECORDING_BROWSER)
    browser.chmod(browser.stat().st_mode | stat.S_IXUSR)
    user_home = tmp_path / "user-home"
    user_home.mkdir()
    record = tmp_path / "browser-record"
    spool, profile, marker = tmp_path / "spool", tmp_path / "demo" / "browser", tmp_path / "portal-opened"
    log = open(tmp_path / "bridge.log", "wb")
    env = dict(os.environ, PATH=f"{bin_dir}:/usr/bin:/bin", HOME=str(user_home), BRIDGE_RECORD=str(record))
    proc = subprocess.Popen([sys.executable, str(ROOT / "demo/browser_bridge.py"), "--profile", str(profile),
                             str(spool), str(marker)], env=env, stdout=subprocess.DEVNULL, stderr=log)
    wait_until(spool.is_dir, 10, what="the spool folder")

    class Bridge:
        def ask(self, name, request):
            partial = spool / (name + ".partial")
            partial.write_text(json.dumps(request), encoding="utf-8")
            partial.rename(spool / (name + ".json"))

        def said(self):
            return (tmp_path / "bridge.log").read_text(encoding="utf-8")

    b = Bridge()
    b.record, b.profile, b.marker, b.user_home = record, profile, marker, user_home
    try:
        yield b
    finally:
        proc.terminate()
        proc.wait(10)


def test_the_portal_opens_in_a_profile_and_home_of_the_demos_own(bridge):
    address = "http://127.0.0.1:18080/Services/Oturum.aspx?Session=ABC123"
    bridge.ask("1", {"browser": "chrome.exe", "address": address, "args": [f"--app={address}"]})

    wait_until(bridge.record.exists, 10, what="the browser to be started")
    lines = bridge.record.read_text().splitlines()
    args, home = lines[:-1], lines[-1]
    assert f"--user-data-dir={bridge.profile / 'chromium'}" in args
    assert "--disable-features=Translate,TranslateUI" in args and "--no-first-run" in args
    assert args[-1] == f"--app={address}"
    assert home == f"HOME={bridge.profile / 'home'}"
    preferences = json.loads((bridge.profile / "chromium/Default/Preferences").read_text())
    assert preferences["translate"] == {"enabled": False}
    assert bridge.marker.exists()
    assert list(bridge.user_home.iterdir()) == [], "nothing in the user's own home"
    # Root only: the flag, and the reason said with it.
    assert ("--no-sandbox" in args) == (os.geteuid() == 0)
    if os.geteuid() == 0:
        assert "chromium gets --no-sandbox, which it needs to start as root" in bridge.said()
    assert "ABC123" not in bridge.said(), "the session id is the user's credential"


def test_a_request_without_a_web_address_starts_nothing(bridge):
    bridge.ask("1", {"browser": "chrome.exe", "address": "C:\\Windows\\notepad.exe", "args": []})
    wait_until(lambda: "ignored" in bridge.said(), 10, what="the bridge to refuse the request")
    assert not bridge.record.exists() and not bridge.marker.exists()
