r"""The launcher started from a network share: Wine maps \\server\share to
the prefix's dosdevices/unc/server/share, so a real UNC start runs here
(Wine 8 gives such a program's own path as UNC\server\share\..., which the
launcher's platform layer writes as Windows does, \\server\share\...). The
data folder lies on the share's root (\\sunucu\paylasim\ToviraB2B\Brevanis),
never on a host called ToviraB2B (\\ToviraB2B\Brevanis)."""
import subprocess
import time

import pytest

from launcher import CAPTION, CONTROL_IDS, EXE_NAME
from wine_session import place_file, wait_until

CHB_HATIRLA = CONTROL_IDS["CHB_HATIRLA"]


@pytest.fixture
def share(session):
    r"""\\sunucu\paylasim, a host folder of the session's own; gone at the end."""
    host = session.tmp / "paylasim"
    host.mkdir()
    unc = session.prefix / "dosdevices" / "unc"
    link = unc / "sunucu" / "paylasim"
    link.parent.mkdir(parents=True, exist_ok=True)
    link.symlink_to(host)
    yield host
    link.unlink()
    subprocess.run(["rm", "-rf", str(host), str(unc / "sunucu")], check=True)


def start_from(launcher, share, program):
    """Starts the exe placed in the share's app folder by the Windows path `program`."""
    s = launcher.session
    folder = share / "app"
    folder.mkdir(exist_ok=True)
    place_file(s.exe, folder / EXE_NAME)
    launcher.stderr_path = s.logs / f"launcher-{time.monotonic_ns()}.stderr"
    with open(launcher.stderr_path, "wb") as err:
        launcher.proc = subprocess.Popen(["wine", program], env=s.env, cwd=str(folder), stdin=subprocess.DEVNULL,
                                         stdout=subprocess.DEVNULL, stderr=err)
    launcher.wait_for_window(CAPTION)
    wait_until(lambda: launcher.main_window() and not launcher.boxes(), 30, what="the window to be ready")
    return launcher


@pytest.mark.parametrize("program", [r"\\sunucu\paylasim\app\ToviraB2b.exe",
                                     r"\\?\unc\sunucu\paylasim\app\ToviraB2b.exe"])
def test_a_program_on_a_share_keeps_its_data_on_the_shares_root(session, service, launcher, share, program):
    run = start_from(launcher, share, program)
    data = share / "ToviraB2B" / "Brevanis"
    assert data.is_dir(), "the data folder is made on the share's root"
    run.type_credentials("ali", "gizli")
    run.click(run.control(CHB_HATIRLA))
    wait_until(lambda: (data / "tovirab2b").is_file(), 10, what="the remembered sign-in on the share")
    assert run.boxes() == []
    assert not (session.prefix / "dosdevices" / "unc" / "ToviraB2B").exists()
    assert sorted(p.name for p in share.iterdir()) == ["ToviraB2B", "app"]
    assert sorted(p.name for p in (share / "app").iterdir()) == [EXE_NAME]
    run.kill()
