"""The browser's parameters text through the real shell: every address of the
quoting table reaches a recording program as exactly the arguments the
browser must get ("--app=" + address for Chrome; "-new-window", address for
Firefox). The table and the checks live in tests/wine/launch_args_check.cpp."""


def test_every_address_arrives_as_one_argument(session):
    out = session.run_tool("launch_args_check.exe", r"C:\Tools\recorder.exe", r"C:\QuotingCheck",
                           timeout=240).decode("utf-8", "replace")
    lines = out.splitlines()
    failures = [line for line in lines if line.startswith("FAIL")]
    assert not failures, "\n".join(failures)
    assert lines and lines[-1] == "done 0", out


def test_the_fuzz_targets_reference_of_the_rules_agrees_with_the_system(session):
    out = session.run_tool("argv_reference_check.exe", "20000", timeout=120).decode("utf-8", "replace")
    assert out.strip() == "done 20000", out
