"""The shipped file itself, read from outside: what its bytes give away."""
from pathlib import Path

import pytest

from config_service import read_settings
from harness import ROOT

SETTINGS = read_settings()
EXE = ROOT / "build/win32-test/ToviraB2b.exe"


@pytest.fixture(scope="module")
def exe_bytes():
    if not EXE.is_file():
        pytest.skip(f"{EXE} is not built")
    return EXE.read_bytes()


@pytest.mark.parametrize("key", ["UpdaterAccessWord", "ConnectionInfoUrl", "WebBaseUrl", "VersionUrl"])
def test_secrets_of_the_settings_are_not_in_the_exe_in_plain(exe_bytes, key):
    value = SETTINGS[key]
    for form in (value.encode("cp1254"), value.encode("utf-16-le")):
        assert form not in exe_bytes
    # Not a stored prefix either (the addresses end in a request number).
    assert value[:12].encode("cp1254") not in exe_bytes
