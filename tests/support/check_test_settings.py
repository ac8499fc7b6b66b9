#!/usr/bin/env python3
"""The benchmark's settings file, written by test_settings.py as the tests'
are: the template's service address on a loopback port of its own, kept
while it is free, another one once it is taken."""
import re
import socket
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

HERE = Path(__file__).resolve().parent
TOOL = HERE / "test_settings.py"
TEMPLATE = HERE.parents[0] / "e2e/test-settings.ini"


def write_one(target):
    subprocess.run([sys.executable, str(TOOL), "--one", str(TEMPLATE), str(target)], check=True)
    text = target.read_text(encoding="cp1254")
    return text, int(re.search(r"http://127\.0\.0\.1:(\d+)/", text).group(1))


class WriteOne(unittest.TestCase):
    def test_the_template_on_a_port_of_its_own(self):
        target = Path(tempfile.mkdtemp()) / "settings.ini"
        text, port = write_one(target)
        template = TEMPLATE.read_text(encoding="cp1254")
        self.assertNotIn("127.0.0.1:18099", text)
        self.assertEqual(text, template.replace("127.0.0.1:18099", f"127.0.0.1:{port}"))
        self.assertEqual(write_one(target)[1], port)  # still free: kept, nothing rebuilds
        with socket.socket() as taken:
            taken.bind(("127.0.0.1", port))
            taken.listen(1)
            self.assertNotEqual(write_one(target)[1], port)


if __name__ == "__main__":
    unittest.main()
