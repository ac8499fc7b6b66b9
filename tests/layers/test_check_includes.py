#!/usr/bin/env python3
"""The include check finds what it is there for: a small tree of its own for
each fault."""
import sys
import tempfile
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).parent))
import check_includes  # noqa: E402

TABLE = {"base": [], "platform": ["base"], "platform/odbc": ["platform"], "steps": ["platform"],
         "ui": ["steps"]}


def tree(files):
    root = Path(tempfile.mkdtemp())
    for name, text in files.items():
        (root / name).parent.mkdir(parents=True, exist_ok=True)
        (root / name).write_text(text)
    return root


class CheckIncludes(unittest.TestCase):
    def test_downward_includes_pass(self):
        root = tree({
            "base/Texts.h": "#pragma once\n",
            "platform/Http.h": '#include "base/Texts.h"\n#include <string>\n',
            "steps/Step.cpp": '#include "platform/Http.h"\n#include "base/Texts.h"\n#include "steps/Step.h"\n',
            "ui/Window.cpp": '#include "steps/Step.h"\n#include "base/Texts.h"\n#include "generated/X.h"\n',
        })
        self.assertEqual(check_includes.check(root, TABLE), [])

    def test_faults_are_named_with_file_and_line(self):
        cases = [
            ("upward", {"platform/Http.h": '#include "base/Texts.h"\n#include "steps/Step.h"\n'},
             "platform/Http.h:2: includes steps/Step.h"),
            ("sideways", {"platform/odbc/Db.cpp": '#  include "steps/Step.h"\n'},
             "platform/odbc/Db.cpp:1: includes steps/Step.h"),
            ("a sub-folder is a layer of its own", {"platform/Http.h": '#include "platform/odbc/Db.h"\n'},
             "platform/Http.h:1: includes platform/odbc/Db.h"),
            ("skipping a layer upwards", {"base/Texts.cpp": '#include "ui/Window.h"\n'},
             "base/Texts.cpp:1: includes ui/Window.h"),
        ]
        for name, files, expected in cases:
            with self.subTest(name):
                problems = check_includes.check(tree(files), TABLE)
                self.assertTrue(any(p.startswith(expected) for p in problems), problems)

    def test_a_loop_between_folders_is_found(self):
        table = {"a": ["b"], "b": ["a"]}
        with self.assertRaises(ValueError):
            check_includes.allowed_closure(table)
        # The includes that close a loop are named as one, beside each fault.
        loose = {"a": [], "b": []}
        problems = check_includes.check(tree({"a/A.h": '#include "b/B.h"\n', "b/B.h": '#include "a/A.h"\n'}),
                                        loose)
        self.assertTrue(any("loop: a -> b -> a" in p for p in problems), problems)

    def test_the_program_exits_non_zero_on_a_fault(self):
        root = tree({"base/Texts.h": '#include "ui/Window.h"\n'})
        table = root / "layers.txt"
        table.write_text("base\nplatform base\nsteps platform\nui steps\n")
        self.assertEqual(check_includes.main(["x", str(root), str(table)]), 1)
        (root / "base/Texts.h").write_text("#pragma once\n")
        self.assertEqual(check_includes.main(["x", str(root), str(table)]), 0)


if __name__ == "__main__":
    unittest.main()
