#!/usr/bin/python3
"""Watches the spool folder that the browser stand-ins in the demo's Wine
prefix write to, and opens each portal address in the host's browser:
Chrome's stand-in in chromium --app=<address> where chromium is installed,
Firefox's in firefox -new-window <address> where Firefox is installed, and
otherwise xdg-open. With no browser at all it fetches the page and prints
what it says, so that a headless demo still shows whose session it is.

The browser runs with a profile of the demo's own (--profile, e.g.
.run/demo/browser): nothing is written to the user's own profile, and the
Turkish page is not offered for translation.

Usage: browser_bridge.py [--profile <folder>] <spool folder> [<marker file>]
The marker file is created once a portal address has been handed on.
"""
import argparse
import html
import json
import os
import re
import shutil
import subprocess
import sys
import time
import urllib.request
from pathlib import Path


def say(text):
    sys.stderr.write(f"[browser] {text}\n")
    sys.stderr.flush()


def shown(address):
    """The address without the session id, which is the user's credential."""
    return re.sub(r"(Session=)[^&]*", r"\1…", address)


def first_program(*names):
    for name in names:
        path = shutil.which(name)
        if path:
            return path
    return None


def chromium_profile(profile):
    """A profile folder of the demo's own that never offers to translate."""
    folder = profile / "chromium"
    preferences = folder / "Default" / "Preferences"
    if not preferences.exists():
        preferences.parent.mkdir(parents=True, exist_ok=True)
        preferences.write_text(json.dumps({"translate": {"enabled": False},
                                           "browser": {"check_default_browser": False}}), encoding="utf-8")
    return folder


def browser_command(standin, address, profile):
    chromium = first_program("chromium", "chromium-browser", "google-chrome")
    firefox = first_program("firefox-esr", "firefox")
    if "firefox" in standin.lower() and firefox:
        return firefox_command(firefox, address, profile)
    if chromium:
        command = [chromium, f"--user-data-dir={chromium_profile(profile)}", "--no-first-run",
                   "--no-default-browser-check", "--disable-features=Translate,TranslateUI", "--lang=tr"]
        if os.geteuid() == 0:
            # Chromium will not start as root with its sandbox on; the demo
            # runs as root only on throwaway machines (a container, a CI box).
            say("running as root: chromium gets --no-sandbox, which it needs to start as root at all")
            command.append("--no-sandbox")
        return [*command, f"--app={address}"]
    if firefox:
        return firefox_command(firefox, address, profile)
    xdg_open = first_program("xdg-open")
    if xdg_open:
        return [xdg_open, address]
    return None


def firefox_command(firefox, address, profile):
    folder = profile / "firefox"
    folder.mkdir(parents=True, exist_ok=True)
    return [firefox, "-no-remote", "-profile", str(folder), "-new-window", address]


def print_page(address):
    try:
        with urllib.request.urlopen(address, timeout=10) as answer:
            page = answer.read().decode("utf-8", "replace")
    except Exception as error:  # a 404 page is still worth showing
        page = getattr(error, "read", lambda: str(error).encode())().decode("utf-8", "replace")
    text = re.sub(r"<style>.*?</style>|<title>.*?</title>", "", page, flags=re.S)
    text = re.sub(r"<(dt|h1|p)[^>]*>", "\n", text)
    text = html.unescape(re.sub(r"<[^>]+>", " ", text))
    lines = [" ".join(line.split()) for line in text.splitlines()]
    say("no browser on this machine; the portal page says:")
    for line in lines:
        if line:
            sys.stderr.write(f"          {line}\n")
    sys.stderr.flush()


def handle(request_file, marker, profile):
    try:
        request = json.loads(request_file.read_text(encoding="utf-8"))
    finally:
        request_file.unlink(missing_ok=True)
    standin, address = request.get("browser", "?"), request.get("address", "")
    # Only web addresses go on to the host: anything else could name a file
    # or a program there.
    if not re.match(r"https?://", address, re.I):
        say(f"{standin} was started without a web address; ignored: {request.get('args')!r}")
        return
    say(f"{standin} asked for {shown(address)}")
    command = browser_command(standin, address, profile)
    if marker:
        marker.touch()
    if command is None:
        print_page(address)
        return
    say(f"opening it with {Path(command[0]).name}")
    env = None
    if Path(command[0]).name != "xdg-open":
        # The browser's home too is the demo's: its caches and certificate
        # store stay out of the user's own. (xdg-open hands the page to the
        # user's own browser, which keeps the user's home.)
        home = profile / "home"
        home.mkdir(parents=True, exist_ok=True)
        env = dict(os.environ, HOME=str(home), XDG_CONFIG_HOME=str(home / ".config"),
                   XDG_CACHE_HOME=str(home / ".cache"))
    subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                     stderr=subprocess.DEVNULL, start_new_session=False, env=env)


def main():
    parser = argparse.ArgumentParser(description="Opens the demo's portal addresses in this machine's browser.")
    parser.add_argument("--profile", type=Path, default=None,
                        help="the browser profile folder of the demo's own (default: <spool>/../browser)")
    parser.add_argument("spool", type=Path)
    parser.add_argument("marker", type=Path, nargs="?")
    args = parser.parse_args()
    spool, marker = args.spool, args.marker
    profile = args.profile or spool.parent / "browser"
    spool.mkdir(parents=True, exist_ok=True)
    for stale in spool.glob("*.json"):
        stale.unlink()
    try:
        while True:
            for request_file in sorted(spool.glob("*.json")):
                try:
                    handle(request_file, marker, profile)
                except Exception as error:
                    say(f"could not open the browser: {error}")
            time.sleep(0.3)
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
