"""The remember-me file as the tests write it: a record's filler, and the
older form, scrambled with the build's key."""
import tovira_settings
from config_service import read_settings

FILLER = "123456 - ABC"


def scramble_key():
    return int(read_settings()["ScrambleKey"], 0)


def older_form(record: str) -> bytes:
    """A record in the older form, scrambled with the build's key."""
    return tovira_settings.older_form(record, scramble_key())
