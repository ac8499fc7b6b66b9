"""Debian's chromium, headless, as the tests' real browser: a page's DOM as
the browser built it, and its screenshot."""
import os
import shutil
import subprocess
import tempfile

import pytest

from wine_session import ROOT

SCREENSHOTS = ROOT / "build/test-output/screenshots"


def chromium():
    found = shutil.which("chromium")
    if not found:
        pytest.skip("chromium is not installed (scripts/install-deps.sh installs it)")
    return found


def _run(url, *what, width=1100, height=1400):
    with tempfile.TemporaryDirectory(prefix="tovira-chromium-") as profile:
        args = [chromium(), "--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                "--disable-component-update", "--disable-sync", f"--user-data-dir={profile}",
                f"--window-size={width},{height}", "--hide-scrollbars", *what, url]
        if os.geteuid() == 0:
            args.insert(1, "--no-sandbox")  # chromium does not start as root with its sandbox
        done = subprocess.run(args, capture_output=True, text=True, timeout=90)
    assert done.returncode == 0, done.stderr[-2000:]
    return done.stdout


def page_dom(url):
    """The page's DOM once the browser has loaded it, as HTML."""
    return _run(url, "--dump-dom")


def screenshot(url, name, **size):
    """A screenshot of the page in build/test-output/screenshots/<name>.png."""
    SCREENSHOTS.mkdir(parents=True, exist_ok=True)
    target = SCREENSHOTS / f"{name}.png"
    target.unlink(missing_ok=True)
    _run(url, f"--screenshot={target}", **size)
    assert target.is_file() and target.stat().st_size > 0
    return target
