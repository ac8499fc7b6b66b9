"""The Win32 handle owners under the real system: letting go of a handle, a
failed close included, keeps the code GetLastError holds, so that an owner
ending between a failed call and the read of its code cannot change the
error the user is shown. The cases live in tests/wine/last_error_kept.cpp."""


def test_every_owner_keeps_the_last_error(session):
    out = session.run_tool("last_error_kept.exe", timeout=60).decode("utf-8", "replace")
    assert "FAIL" not in out and out.strip() == "done 8", out
