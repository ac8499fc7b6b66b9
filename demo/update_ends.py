"""The updater's ends, by exit code, with the text each shows the user: the
table the roll-out page reads them from, read from update/UpdateTexts.h
itself, so that a new end reaches the page with its own words. {1} and {2}
stand for the details a run puts in. The new launcher's start and "İptal"
show no message of their own: their words here are the page's.
"""
import re
from pathlib import Path

HEADER = Path(__file__).resolve().parents[1] / "update/UpdateTexts.h"
DONE = 0
PAGE_WORDS = {  # ends without a message of their own
    "Done": "Yeni sürüm başlatıldı",
    "Cancelled": "Kullanıcı İptal'e bastı; hiçbir şey kurulmadı.",
    "HandedOver": "Kurulum klasöründeki güncelleyici işi kendi kopyasına devretti.",
}


def read_ends(header=HEADER):
    """{exit code: (name, message)} of the header; None for an end without one."""
    text = Path(header).read_text(encoding="utf-8")
    enum = re.search(r"enum class UpdateEnd \{(.*?)\};", text, re.S).group(1)
    codes = {m.group(1): int(m.group(2)) for m in re.finditer(r"(\w+)\s*=\s*(\d+)", enum)}
    messages = {}
    for m in re.finditer(r"case UpdateEnd::(\w+):\s*return t\(((?:\s*u8\"(?:[^\"\\]|\\.)*\")+)\);", text):
        messages[m.group(1)] = "".join(re.findall(r'u8"((?:[^"\\]|\\.)*)"', m.group(2))).replace('\\"', '"')
    return {code: (name, messages.get(name)) for name, code in codes.items()}


# exit code: text
UPDATE_ENDS = {code: message if message is not None else PAGE_WORDS.get(name, name)
               for code, (name, message) in read_ends().items()}


def end_text(code):
    """The text of an exit code, its details shown as an ellipsis."""
    text = UPDATE_ENDS.get(code)
    if text is None:
        return f"Bilinmeyen çıkış kodu {code}"
    return text.replace("{1}", "…").replace("{2}", "…")
