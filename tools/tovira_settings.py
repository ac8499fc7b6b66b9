"""The launcher's settings file, its scramble and the older form of the
remember-me file, as the launcher and its build know them: the one Python copy
for the demo's back office, the package, the benchmark and the tests.

- read_settings(path): the [Degerler] values, read as the build reads the file
  (UTF-8 with or without a byte order mark, or else Windows-1254 bytes);
- scramble(data, key): every byte XOR the key's high byte (the same call
  reveals); scramble_text(text, key) takes the text in Windows-1254 first;
- older_form(record, key): a remember-me record as the older form holds it.
"""
from pathlib import Path

SECTION = "Degerler"
CODE_PAGE = "cp1254"


def decode_settings(data: bytes) -> str:
    """A settings file's text: UTF-8 (a byte order mark dropped), or else the
    bytes as Windows-1254, as an older editor in the Turkish code page saves it."""
    try:
        return data.decode("utf-8-sig")
    except UnicodeDecodeError:
        return data.decode(CODE_PAGE)


def parse_settings(text: str) -> dict:
    """The values of the [Degerler] section; ';' and '#' start a comment line,
    and spaces around a key and its value are dropped."""
    values, section = {}, ""
    for line in text.splitlines():
        line = line.strip()
        if not line or line.startswith((";", "#")):
            continue
        if line.startswith("[") and line.endswith("]"):
            section = line[1:-1].strip()
            continue
        if section == SECTION and "=" in line:
            key, _, value = line.partition("=")
            values[key.strip()] = value.strip()
    return values


def read_settings(path) -> dict:
    return parse_settings(decode_settings(Path(path).read_bytes()))


def key_byte(key) -> int:
    """The byte the scramble uses: the high byte of ScrambleKey (a number, or
    the setting's text in decimal or 0x-hex)."""
    if isinstance(key, str):
        key = int(key, 0)
    return (key >> 8) & 0xFF


def scramble(data: bytes, key) -> bytes:
    """Scrambles or reveals bytes: the operation is its own inverse."""
    h = key_byte(key)
    return bytes(b ^ h for b in data)


def scramble_text(text: str, key) -> bytes:
    return scramble(text.encode(CODE_PAGE), key)


def older_form(record: str, key) -> bytes:
    """A remember-me record ("<filler>|<user>|<password>|") in the file's older
    form: the record's Windows-1254 bytes scrambled, without a line end."""
    return scramble_text(record, key)
