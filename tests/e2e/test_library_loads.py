"""How the running exe loads the libraries it does not import: Wine always
takes its own builtin DLLs, so a planted file cannot be shown to be passed
over; the calls themselves are read instead, from Wine's relay trace of the
loader's entry points: the search is restricted first, and every load by the
exe names the system folder."""
import re

import pytest

from launcher import CONTROL_IDS

LOADER_CALLS = [f"{dll}.{name}" for dll in ("kernel32", "kernelbase") for name in (
    "SetDefaultDllDirectories", "LoadLibraryA", "LoadLibraryW", "LoadLibraryExA", "LoadLibraryExW")]
LOAD_LIBRARY_SEARCH_SYSTEM32 = 0x800
CALL = re.compile(r"^[0-9a-f]+:Call (?:KERNEL32|KERNELBASE|kernel32|kernelbase)\.(\w+)\((.*)\) ret=([0-9a-f]+)$", re.M)


@pytest.fixture
def relay(session):
    """Wine's relay trace of the loader's entry points, for the programs started in the body."""
    key = r"HKCU\Software\Wine\Debug"
    session._run(["wine", "reg", "add", key, "/v", "RelayInclude", "/t", "REG_SZ", "/d", ";".join(LOADER_CALLS),
                  "/f"], timeout=60)
    try:
        yield
    finally:
        session._run(["wine", "reg", "delete", key, "/v", "RelayInclude", "/f"], timeout=60)


def test_search_restricted_first_and_every_library_from_the_system_folder(service, launcher, relay):
    import pefile
    pe = pefile.PE(str(launcher.session.exe), fast_load=True)
    start = pe.OPTIONAL_HEADER.ImageBase
    end = start + pe.OPTIONAL_HEADER.SizeOfImage

    env = launcher.session.env
    env["WINEDEBUG"] = "+relay"
    try:
        launcher.start()
    finally:
        env["WINEDEBUG"] = "-all"
    launcher.wait_for_window()
    # A sign-in try: the ODBC driver manager is loaded for it.
    launcher.type_credentials("kimse", "yok")
    launcher.click(launcher.control(CONTROL_IDS["BTN_GIRIS"]))
    launcher.wait_for_window(lambda w: w["class"] == "#32770", timeout=60)
    launcher.kill()

    trace = launcher.stderr_path.read_text(errors="replace")
    own = [(name, args) for name, args, ret in CALL.findall(trace) if start <= int(ret, 16) < end]
    names = [name for name, _ in own]
    assert names and names[0] == "SetDefaultDllDirectories", names
    assert int(own[0][1], 16) == LOAD_LIBRARY_SEARCH_SYSTEM32
    loaded = {}
    for name, args in own[1:]:
        assert name != "SetDefaultDllDirectories"
        library = re.search(r'L?"([^"]*)"', args).group(1).replace("\\\\", "\\")
        flags = int(args.rsplit(",", 1)[1], 16) if name.startswith("LoadLibraryEx") else 0
        from_system = flags & LOAD_LIBRARY_SEARCH_SYSTEM32 or re.match(r"(?i)c:\\windows\\system32\\", library)
        assert from_system, f"{name}({args}) may search the exe's own folder"
        loaded[library.rsplit("\\", 1)[-1].lower()] = name
    assert {"comctl32.dll", "winhttp.dll", "odbc32.dll"} <= set(loaded), loaded
