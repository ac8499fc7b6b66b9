"""The remember-me file as the tests write it: a record's filler, and the
older form, scrambled with the build's key."""
from config_service import read_settings

FILLER = "123456 - ABC"


def scramble_key():
    return int(read_settings()["ScrambleKey"], 0)


def older_form(record: str) -> bytes:
    """A record scrambled with the key's high byte, as the older form holds it."""
    h = (scramble_key() >> 8) & 0xFF
    return bytes(b ^ h for b in record.encode("cp1254"))
