#!/usr/bin/env python3
"""The guides' checks find what they are there for: a small doc, header or
tree of their own for each fault."""
import sys
import tempfile
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).parent))
import check_docs  # noqa: E402

CMAKE = {"base": [], "platform": ["base"], "platform/win32": ["platform", "platform/dlls"],
         "platform/dlls": [], "ui": ["platform/win32"]}
LAYERS = """Before the table, `base/` in a sentence.

| Layer | Holds | Uses |
|---|---|---|
| `base/` | texts | nothing: the standard library only |
| `platform/` | interfaces, not `ui/` | `base/` |
| `platform/win32/` | the adapters | `platform/`, `platform/dlls/` |
| `platform/dlls/` | the DLLs | nothing of the project |
| `ui/` | the window; of `platform/dlls/` only the loading | `platform/win32/` |

After it.
"""

HEADER = """enum class UpdateEnd {
  Done = 0,  // started
  WrongStart = 10,
  SecondCopy = 11,
  Copied = 50,
};
namespace update_texts {
inline Text Message(UpdateEnd end) {
  switch (end) {
    case UpdateEnd::WrongStart: return t(u8"Yanlış");
  }
}
}
"""
ENDS = """**How an update ends** (the exit code):

| Exit code | What happened |
|---|---|
| 0 | started (within 30 s) |
| 10, 11 | a wrong start (1618); a second updater |
| 50 | the copy |
"""


class LayerTable(unittest.TestCase):
    def test_the_table_as_cmake_has_it_passes(self):
        self.assertEqual(check_docs.check_layers(LAYERS, CMAKE), [])

    def test_each_difference_is_named(self):
        cases = [
            ("a layer missing", LAYERS.replace("| `platform/dlls/` | the DLLs | nothing of the project |\n", ""),
             ["platform/dlls/: a layer of CMake's table, missing from the doc's"]),
            ("a layer too many", LAYERS.replace("\n\nAfter", "\n| `tools/` | the tools | `base/` |\n\nAfter"),
             ["tools/: in the doc's table, but no layer of CMake's"]),
            ("a use missing", LAYERS.replace("`platform/`, `platform/dlls/` |", "`platform/` |"),
             ["platform/win32/: the doc says it uses platform/; CMake's USES: platform/, platform/dlls/"]),
            ("a use too many", LAYERS.replace("| `platform/win32/` |\n", "| `platform/win32/`, `platform/` |\n"),
             ["ui/: the doc says it uses platform/, platform/win32/; CMake's USES: platform/win32/"]),
            ("two layers in one row",
             LAYERS.replace("| `platform/dlls/` | the DLLs | nothing of the project |\n", "")
                   .replace("| `platform/win32/` | the adapters", "| `platform/win32/`, `platform/dlls/` | the adapters"),
             ["platform/dlls/: the doc says it uses platform/, platform/dlls/; CMake's USES: nothing"]),
            ("a layer twice", LAYERS.replace("| `ui/` |", "| `base/` | again | nothing |\n| `ui/` |"),
             ["base/: in the table twice"]),
            ("no table", "| Folder | Holds |\n|---|---|\n| `base/` | texts |\n",
             ['no layer table (a table whose header begins with "| Layer |")']),
        ]
        for name, doc, expected in cases:
            with self.subTest(name):
                self.assertEqual(check_docs.check_layers(doc, CMAKE), expected)


class UpdateEnds(unittest.TestCase):
    def ends(self, header=HEADER):
        path = Path(tempfile.mkdtemp()) / "UpdateTexts.h"
        path.write_text(header, encoding="utf-8")
        return check_docs.update_ends.read_ends(path)

    def test_every_code_once_passes_whatever_numbers_the_words_hold(self):
        self.assertEqual(check_docs.check_update_ends(ENDS, self.ends()), [])

    def test_each_difference_is_named(self):
        cases = [
            ("a new end the doc lacks", ENDS, HEADER.replace("  Copied = 50,\n", "  Copied = 50,\n  Moved = 51,\n"),
             ["exit code 51 (Moved): in UpdateEnd, missing from the table"]),
            ("a code the enum lacks", ENDS.replace("| 50 |", "| 50, 52 |"), HEADER,
             ["exit code 52: in the table, but not in UpdateEnd"]),
            ("a code twice", ENDS.replace("| 50 |", "| 11, 50 |"), HEADER, ["exit code 11: in the table twice"]),
            ("no table", "Exit codes: 0, 10, 11.\n", HEADER,
             ['no exit-code table (a table whose header begins with "| Exit code |")']),
        ]
        for name, doc, header, expected in cases:
            with self.subTest(name):
                self.assertEqual(check_docs.check_update_ends(doc, self.ends(header)), expected)


class Links(unittest.TestCase):
    def tree(self, readme, guide):
        root = Path(tempfile.mkdtemp())
        (root / "docs").mkdir()
        (root / "README.md").write_text(readme, encoding="utf-8")
        (root / "docs/guide.md").write_text(guide, encoding="utf-8")
        return root

    GUIDE = "# Guide\n\n## The window's pictures\n\n## Notes\n\n## Notes\n\n```\n# not a heading\n```\n"

    def test_whole_links_pass(self):
        readme = ("# Top\n\nSee [the\n  pictures](docs/guide.md#the-windows-pictures), [the second notes]"
                  "(docs/guide.md#notes-1), [up](#top), [a site](https://example.com/x#y) and [the guide](docs/guide.md).\n")
        self.assertEqual(check_docs.check_links(self.tree(readme, self.GUIDE + "[back](../README.md#top)\n")), [])

    def test_broken_links_are_named(self):
        cases = [
            ("a section that moved away", "# Top\n\n[x](#the-windows-pictures)\n",
             ["README.md: (#the-windows-pictures): no heading of README.md has that anchor"]),
            ("a file that is not there", "# Top\n\n[x](docs/deploy.md#settings)\n",
             ["README.md: (docs/deploy.md#settings) names no file"]),
            ("a heading inside a code block", "# Top\n\n[x](docs/guide.md#not-a-heading)\n",
             ["README.md: (docs/guide.md#not-a-heading): no heading of guide.md has that anchor"]),
        ]
        for name, readme, expected in cases:
            with self.subTest(name):
                self.assertEqual(check_docs.check_links(self.tree(readme, self.GUIDE)), expected)


if __name__ == "__main__":
    unittest.main()
