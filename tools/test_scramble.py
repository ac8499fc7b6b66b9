"""Checks the scramble tool against the scrambler's rule: every byte XOR the
key's high byte, the plain side in Windows-1254."""
import re
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

from tovira_settings import scramble

TOOL = sys.argv.pop(1) if len(sys.argv) > 1 else "scramble"
# The configure step whose key rules the tool's advice must follow.
CMAKE = sys.argv.pop(1) if len(sys.argv) > 1 else "cmake"
SOURCE = Path(sys.argv.pop(1) if len(sys.argv) > 1 else Path(__file__).parents[1]).resolve()


def run(*args, stdin=b""):
    return subprocess.run([TOOL, *args], input=stdin, capture_output=True, timeout=10)


def configure(key):
    """Runs the build's settings step on a file with this ScrambleKey."""
    with tempfile.TemporaryDirectory() as d:
        d = Path(d)
        (d / "settings.ini").write_text(
            "[Degerler]\nConnectionInfoUrl = http://127.0.0.1:1/a?No=\nWebBaseUrl = http://127.0.0.1:1/b?No=\n"
            "VersionUrl = http://127.0.0.1:1/c?No=\nFirmCode = Brevanis\nBuildStamp = 20160331\n"
            f"ScrambleKey = {key}\nUpdaterAccessWord = abcdefghij12345678\nSignInProcedure = sp_Giris\n"
            "SessionPage = Oturum.aspx\n")
        (d / "CMakeLists.txt").write_text(
            "cmake_minimum_required(VERSION 3.25)\nproject(keycase NONE)\n"
            f'set(TOVIRA_SETTINGS "{d}/settings.ini")\ninclude("{SOURCE}/cmake/Settings.cmake")\n'
            f'tovira_generate_settings("{d}/out/Settings.cpp")\n')
        result = subprocess.run([CMAKE, "-S", str(d), "-B", str(d / "build")], capture_output=True, timeout=60)
        return result.returncode, " ".join(result.stderr.decode().split())


def high_bytes(ranges):
    """0x01-0x03, 0x1E → [1, 2, 3, 30]"""
    out = []
    for part in ranges.split(", "):
        first, _, last = part.partition("-")
        out += range(int(first, 16), int(last or first, 16) + 1)
    return out


class ScrambleTool(unittest.TestCase):
    def test_scrambles_utf8_text_as_windows_1254_bytes(self):
        cases = [
            ("Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=5432;", 0x70A5),
            ("http://portal.test/b2b", 0x70A5),
            ("Şifre ığüşöçİĞ", 0x7000),
            ("", 0x70A5),
            ("p", 0x7000),   # the key's high byte itself becomes a zero byte
        ]
        for text, key in cases:
            with self.subTest(text=text, key=key):
                result = run("--key", hex(key), text)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(result.stdout, scramble(text.encode("cp1254"), key))

    def test_reveal_gives_the_text_back(self):
        for text in ["Girişte Hata Oluştu", "a\r\nb\x00c", "x" * 700]:
            with self.subTest(text=text[:20]):
                scrambled = run("-k", "28837", stdin=text.encode()).stdout
                revealed = run("-k", "28837", "--reveal", stdin=scrambled)
                self.assertEqual(revealed.returncode, 0, revealed.stderr)
                self.assertEqual(revealed.stdout.decode("utf-8"), text)

    def test_warns_when_the_launchers_trimming_would_cut_the_text(self):
        cases = [
            ("http://portal.test", 0x70A5, True),    # 'h' becomes 0x18
            ("HTTP://127.0.0.1:18080", 0x70A5, False),
            ("http://portal.test", 0x0370, False),
            ("Driver={PostgreSQL Unicode};Uid=b2b;", 0x70A5, False),
        ]
        for text, key, warned in cases:
            with self.subTest(text=text, key=hex(key)):
                result = run("-k", hex(key), text)
                self.assertEqual(result.returncode, 0)
                self.assertEqual(result.stdout, scramble(text.encode("cp1254"), key))
                self.assertEqual(b"warning" in result.stderr, warned, result.stderr)

    def test_a_line_end_that_echo_adds_is_named_not_advised_away(self):
        # With 0x03A5 a trailing line end scrambles into 0x09, which the
        # launcher would trim; with 0x70A5 into 0x7A, which it would keep.
        for stdin, key in [(b"Driver={x};Pwd=gizli\n", 0x03A5), (b"Driver={x};Pwd=gizli\r\n", 0x70A5)]:
            with self.subTest(stdin=stdin, key=hex(key)):
                result = run("-k", hex(key), stdin=stdin)
                self.assertEqual(result.returncode, 0)
                self.assertEqual(result.stdout, scramble(stdin, key))
                self.assertIn(b"the text ends in a line end", result.stderr)
                self.assertNotIn(b"high byte is", result.stderr)
        result = run("-k", "0x03A5", stdin=b"Driver={x};Pwd=gizli")
        self.assertEqual(result.stderr, b"")

    def test_advised_keys_are_accepted_by_the_build_and_keep_the_text_whole(self):
        for text, key in [("http://portal.test", 0x70A5), ("Driver={x}", 0x4000), ("https://p.test/ş", 0x7F00)]:
            with self.subTest(text=text, key=hex(key)):
                result = run("-k", hex(key), text)
                found = re.search(rb"high byte is ([0-9A-Fx, -]+)\.", result.stderr)
                self.assertTrue(found, result.stderr)
                advised = high_bytes(found.group(1).decode())
                self.assertTrue(advised)
                for high in advised:
                    rc, err = configure(hex(high << 8))
                    self.assertEqual(rc, 0, f"{hex(high)}: {err}")
                    self.assertNotIn(b"warning", run("-k", hex(high << 8), text).stderr)

    def test_warns_of_a_key_the_build_refuses_with_the_builds_reason(self):
        for key in [0x8000, 0x1000]:
            with self.subTest(key=hex(key)):
                result = run("-k", hex(key), "abc")
                self.assertEqual(result.returncode, 0)
                found = re.search(rb"a build refuses this key: it (.*)\.", result.stderr)
                self.assertTrue(found, result.stderr)
                rc, err = configure(hex(key))
                self.assertNotEqual(rc, 0)
                self.assertIn(found.group(1).decode(), err)
        self.assertNotIn(b"refuses", run("-k", "0x03A5", "abc").stderr)

    def test_only_the_high_byte_of_the_key_counts(self):
        self.assertEqual(run("-k", "0x70A5", "abc").stdout, run("-k", "0x70FF", "abc").stdout)
        self.assertEqual(run("-k", "0x00FF", "abc").stdout, b"abc")

    def test_raw_bytes_from_standard_input_are_kept_whole(self):
        data = bytes(range(256))
        result = run("-k", "0x70A5", "--raw", stdin=data)
        self.assertEqual(result.stdout, scramble(data, 0x70A5))
        back = run("-k", "0x70A5", "--raw", "--reveal", stdin=result.stdout)
        self.assertEqual(back.stdout, data)

    def test_hex_form_both_ways(self):
        result = run("-k", "0x70A5", "--hex", "İ1")
        self.assertEqual(result.stdout, scramble("İ1".encode("cp1254"), 0x70A5).hex().encode() + b"\n")
        back = run("-k", "0x70A5", "--hex", "--reveal", stdin=result.stdout)
        self.assertEqual(back.stdout.decode(), "İ1")

    def test_refuses_what_it_cannot_do_faithfully(self):
        cases = [
            (["-k", "0x70A5", "日本"], 1),           # not in Windows-1254
            (["-k", "0x70A5"], 1, b"\xff\xfe"),      # not UTF-8
            (["-k", "0x70A5", "--reveal", "--hex", "zz"], 1),
            (["-k", "65536", "a"], 2),
            (["-k", "-1", "a"], 2),
            (["a"], 2),                              # no key
            (["-k", "1", "a", "b"], 2),
            (["-k", "1", "--bogus"], 2),
        ]
        for args, code, *stdin in cases:
            with self.subTest(args=args):
                result = run(*args, stdin=stdin[0] if stdin else b"")
                self.assertEqual(result.returncode, code)
                self.assertEqual(result.stdout, b"")
                self.assertTrue(result.stderr)


if __name__ == "__main__":
    unittest.main()
