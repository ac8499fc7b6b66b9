"""The remember-me file as the tests write it: where it lies, a record's
filler, and the older form, scrambled with the build's key."""
import shutil

import tovira_settings
from config_service import read_settings

# The firm's data folder and the remember-me file in it.
DATA_DIR = r"C:\ToviraB2B\Brevanis"
REMEMBER_FILE = DATA_DIR + "\\tovirab2b"

FILLER = "123456 - ABC"


def scramble_key():
    return int(read_settings()["ScrambleKey"], 0)


def older_form(record: str) -> bytes:
    """A record in the older form, scrambled with the build's key."""
    return tovira_settings.older_form(record, scramble_key())


def fresh_data_dir(session):
    """An empty data folder, nothing else under C:\\ToviraB2B."""
    shutil.rmtree(session.host_path(r"C:\ToviraB2B"), ignore_errors=True)
    session.host_path(DATA_DIR).mkdir(parents=True)
