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

    def test_system_headers_only_where_the_layer_names_them(self):
        system = {"platform/odbc": {"sql.h"}, "ui": {"windows.h"}}
        passing = tree({"platform/Http.h": "#include <string>\n#include <cstdint>\n",
                        "platform/odbc/Db.cpp": "#include <sql.h>\n#include <vector>\n",
                        "ui/Window.cpp": "#include <windows.h>\n"})
        self.assertEqual(check_includes.check(passing, TABLE, system), [])
        cases = [
            ("a portable layer", {"platform/Handles.h": "#include <vector>\n#  include <winhttp.h>\n"},
             "platform/Handles.h:2: includes <winhttp.h>, but platform/ may include no system header"),
            ("not handed down to the layers above", {"steps/Step.cpp": "#include<sql.h>\n"},
             "steps/Step.cpp:1: includes <sql.h>"),
            ("another layer's header", {"platform/odbc/Db.cpp": "#include <windows.h>\n"},
             "platform/odbc/Db.cpp:1: includes <windows.h>, but platform/odbc/ may include only the standard "
             "library and <sql.h>"),
        ]
        for name, files, expected in cases:
            with self.subTest(name):
                problems = check_includes.check(tree(files), TABLE, system)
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
        table.write_text("base\nplatform base\nsteps platform\nui steps <windows.h>\n")
        self.assertEqual(check_includes.main(["x", str(root), str(table)]), 1)
        (root / "base/Texts.h").write_text("#pragma once\n")
        (root / "ui").mkdir()
        (root / "ui/Window.cpp").write_text("#include <windows.h>\n")
        self.assertEqual(check_includes.main(["x", str(root), str(table)]), 0)
        (root / "steps").mkdir()
        (root / "steps/Step.cpp").write_text("#include <windows.h>\n")
        self.assertEqual(check_includes.main(["x", str(root), str(table)]), 1)


if __name__ == "__main__":
    unittest.main()
