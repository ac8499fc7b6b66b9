"""What both windows stand on, the base of window/: the object behind each
window kind from its creation to its end and never after, failures that name
the call and the window, controls and fonts at the screen's scale. The cases
live in tests/wine/base_window.cpp."""


def test_the_window_base_keeps_its_contract(session):
    out = session.run_tool("base_window.exe", timeout=60).decode("utf-8", "replace")
    assert "FAIL" not in out and out.strip().endswith("done 5"), out
