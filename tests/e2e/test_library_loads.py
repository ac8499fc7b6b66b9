"""How the running exe loads the libraries it does not import. By default
Wine maps its own builtin DLL even where a file of that name lies beside the
exe (the planted code does not run), so a planted file proves something only
with the DLL set to load native first (WINEDLLOVERRIDES=name=n,b). Two
proofs: Wine's relay trace of the loader's calls (the search is restricted
first, and every load by the exe names the system folder), and planted
copies of the DLLs the exe loads itself, native first, which a plain
LoadLibraryW takes and the launcher passes over."""
import re
import shutil

import pytest

from launcher import CONTROL_IDS
from wine_session import LAUNCHER_DIR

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


# The DLLs the exe loads itself (platform/dlls), all of them native first.
DIRECT_LOADS = ["comctl32.dll", "winhttp.dll", "odbc32.dll"]


def test_planted_copies_of_the_dlls_it_loads_itself_are_passed_over(session, service, launcher):
    folder = session.host_path(LAUNCHER_DIR)
    folder.mkdir(parents=True, exist_ok=True)
    planted = [folder / name for name in DIRECT_LOADS]
    env = session.env
    overrides = env["WINEDLLOVERRIDES"]
    env["WINEDLLOVERRIDES"] = overrides + ";" + ",".join(n[:-4] for n in DIRECT_LOADS) + "=n,b"
    try:
        for path in planted:
            shutil.copy(session.tools / "planted_dll.dll", path)
        # The stand-in works: a plain LoadLibraryW from that folder runs it.
        shutil.copy(session.tools / "load_library.exe", folder / "load_library.exe")
        for path in planted:
            out = session._run(["wine", str(folder / "load_library.exe"), path.name], timeout=60)
            assert out.strip() == b"failed 1114", (path.name, out)  # ERROR_DLL_INIT_FAILED: its DllMain ran
            marker = path.with_name(path.name + ".loaded")
            assert marker.exists(), path.name
            marker.unlink()

        run = launcher.start()
        run.wait_for_window()
        # A sign-in try: the ODBC driver manager is loaded for it.
        run.type_credentials("kimse", "yok")
        run.click(run.control(CONTROL_IDS["BTN_GIRIS"]))
        run.wait_for_window(lambda w: w["class"] == "#32770", timeout=60)
        run.kill()
        assert sorted(p.name for p in folder.glob("*.loaded")) == []
    finally:
        env["WINEDLLOVERRIDES"] = overrides
        for path in planted + [folder / "load_library.exe"]:
            path.unlink(missing_ok=True)
        for marker in folder.glob("*.loaded"):
            marker.unlink()
