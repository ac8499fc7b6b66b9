r"""The launcher started from a network share: Wine maps \\server\share to
the prefix's dosdevices/unc/server/share, so a real UNC start runs here
(Wine 8 gives such a program's own path as UNC\server\share\..., which the
launcher's platform layer writes as Windows does, \\server\share\...). The
data folder lies on the share's root (\\sunucu\paylasim\ToviraB2B\Brevanis),
never on a host called ToviraB2B (\\ToviraB2B\Brevanis)."""
import pytest

from launcher import CONTROL_IDS, EXE_NAME
from wine_session import wait_until

CHB_HATIRLA = CONTROL_IDS["CHB_HATIRLA"]


def start_from(launcher, share, program):
    """Starts the exe placed in the share's app folder by the Windows path `program`."""
    return launcher.start_ready(folder=share / "app", program=program)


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
