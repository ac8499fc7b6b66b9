"""The Win32 handle owners under the real system: letting go of a handle, a
failed close included, keeps the code GetLastError holds, so that an owner
ending between a failed call and the read of its code cannot change the
error the user is shown. The cases live in tests/wine/last_error_kept.cpp."""
import json

# SHA-256 of "abc".
ABC_DIGEST = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"


def test_every_owner_keeps_the_last_error(session):
    out = session.run_tool("last_error_kept.exe", timeout=60).decode("utf-8", "replace")
    assert "FAIL" not in out and out.strip() == "done 16", out


def test_the_staged_hash_lets_go_of_its_crypto_handles_when_its_read_fails(session):
    """The package's SHA-256 (tests/wine/staged_hash.cpp): a read that fails
    mid-way goes on as its own failure, and the provider and hash of each such
    hash are let go of (a kept provider and hash hold about 2 KB each under
    this Wine: 2000 of them, some 4 MB)."""
    got = json.loads(session.run_tool("staged_hash.exe", timeout=120).decode("utf-8"))
    assert got["digest"] == ABC_DIGEST
    assert got["failed_api"] == "ReadFile"
    assert got["kept_bytes"] < 64 * 1024, got
