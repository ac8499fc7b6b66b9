"""Checks the scramble tool against the scrambler's rule: every byte XOR the
key's high byte, the plain side in Windows-1254."""
import subprocess
import sys
import unittest

TOOL = sys.argv.pop(1) if len(sys.argv) > 1 else "scramble"


def run(*args, stdin=b""):
    return subprocess.run([TOOL, *args], input=stdin, capture_output=True, timeout=10)


def xor(data, key):
    return bytes(b ^ ((key >> 8) & 0xFF) for b in data)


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
                self.assertEqual(result.stdout, xor(text.encode("cp1254"), key))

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
            ("http://portal.test", 0xA570, False),
            ("Driver={PostgreSQL Unicode};Uid=b2b;", 0x70A5, False),
        ]
        for text, key, warned in cases:
            with self.subTest(text=text, key=hex(key)):
                result = run("-k", hex(key), text)
                self.assertEqual(result.returncode, 0)
                self.assertEqual(result.stdout, xor(text.encode("cp1254"), key))
                self.assertEqual(b"warning" in result.stderr, warned, result.stderr)

    def test_only_the_high_byte_of_the_key_counts(self):
        self.assertEqual(run("-k", "0x70A5", "abc").stdout, run("-k", "0x70FF", "abc").stdout)
        self.assertEqual(run("-k", "0x00FF", "abc").stdout, b"abc")

    def test_raw_bytes_from_standard_input_are_kept_whole(self):
        data = bytes(range(256))
        result = run("-k", "0x70A5", "--raw", stdin=data)
        self.assertEqual(result.stdout, xor(data, 0x70A5))
        back = run("-k", "0x70A5", "--raw", "--reveal", stdin=result.stdout)
        self.assertEqual(back.stdout, data)

    def test_hex_form_both_ways(self):
        result = run("-k", "0x70A5", "--hex", "İ1")
        self.assertEqual(result.stdout, xor("İ1".encode("cp1254"), 0x70A5).hex().encode() + b"\n")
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
