#!/usr/bin/env python3
"""Keeps the guides in step with what they describe, and their links whole.

Usage:
  check_docs.py layers DOC LAYER_TABLE   the table "| Layer | Holds | Uses |" of DOC
                                         against the build's layer table (layers.txt)
  check_docs.py update-ends DOC HEADER   the table "| Exit code | ... |" of DOC against
                                         the enum UpdateEnd of HEADER
  check_docs.py links ROOT               every link of ROOT's README.md and docs/*.md
                                         names a file there, and a heading of it

Each prints what differs, one problem a line, and fails when anything does.
"""
import re
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parent / "layers"))
sys.path.insert(0, str(HERE.parents[1] / "demo"))
import check_includes  # noqa: E402
import update_ends  # noqa: E402

CODE = re.compile(r"`([^`]+)`")
LINK = re.compile(r"\[[^\]]*\]\(([^)\s]+)\)")


def cells(line):
    return [c.strip() for c in line.strip().strip("|").split("|")]


def table(text, first_header):
    """The body rows, as lists of cells, of the first table whose first
    header cell is first_header; None when there is none."""
    lines = text.splitlines()
    for i, line in enumerate(lines):
        if line.startswith("|") and cells(line)[0] == first_header:
            rows = []
            for row in lines[i + 2:]:
                if not row.startswith("|"):
                    break
                rows.append(cells(row))
            return rows
    return None


def folders(cell):
    return [code.rstrip("/") for code in CODE.findall(cell) if code.endswith("/")]


def check_layers(doc_text, cmake_uses):
    """Problems between the doc's layer table and CMake's {folder: [used folder]}."""
    rows = table(doc_text, "Layer")
    if rows is None:
        return ["no layer table (a table whose header begins with \"| Layer |\")"]
    problems, seen = [], {}
    for row in rows:
        for layer in folders(row[0]):
            if layer in seen:
                problems.append(f"{layer}/: in the table twice")
            seen[layer] = set(folders(row[-1]))
    for layer in cmake_uses:
        if layer not in seen:
            problems.append(f"{layer}/: a layer of CMake's table, missing from the doc's")
    for layer, uses in seen.items():
        if layer not in cmake_uses:
            problems.append(f"{layer}/: in the doc's table, but no layer of CMake's")
        elif uses != set(cmake_uses[layer]):
            shown = lambda s: ", ".join(f + "/" for f in sorted(s)) or "nothing"  # noqa: E731
            problems.append(f"{layer}/: the doc says it uses {shown(uses)}; CMake's USES: "
                            f"{shown(cmake_uses[layer])}")
    return problems


def check_update_ends(doc_text, ends):
    """Problems between the doc's exit-code table and {code: (name, message)}."""
    rows = table(doc_text, "Exit code")
    if rows is None:
        return ["no exit-code table (a table whose header begins with \"| Exit code |\")"]
    listed = [int(n) for row in rows for n in re.findall(r"\d+", row[0])]
    problems = [f"exit code {code}: in the table twice" for code in sorted(set(listed)) if listed.count(code) > 1]
    problems += [f"exit code {code} ({ends[code][0]}): in UpdateEnd, missing from the table"
                 for code in sorted(ends) if code not in listed]
    problems += [f"exit code {code}: in the table, but not in UpdateEnd"
                 for code in sorted(set(listed)) if code not in ends]
    return problems


def slug(heading):
    """The anchor a heading gets: lower case, punctuation dropped, blanks as '-'."""
    return re.sub(r"[^\w\- ]", "", heading.strip().lower()).replace(" ", "-")


def anchors(text):
    found, counts = set(), {}
    in_fence = False
    for line in text.splitlines():
        if line.startswith("```"):
            in_fence = not in_fence
        match = re.match(r"#{1,6} (.+)", line)
        if match and not in_fence:
            base = slug(match.group(1))
            n = counts.get(base, 0)
            counts[base] = n + 1
            found.add(base if n == 0 else f"{base}-{n}")
    return found


def check_links(root):
    """Problems with the relative links of the README and the guides."""
    root = Path(root)
    problems = []
    for doc in [root / "README.md", *sorted((root / "docs").glob("*.md"))]:
        text = doc.read_text(encoding="utf-8")
        for target in LINK.findall(text):
            if re.match(r"[a-z]+:", target):
                continue
            path, _, anchor = target.partition("#")
            linked = (doc.parent / path).resolve() if path else doc
            where = f"{doc.relative_to(root)}: ({target})"
            if not linked.exists():
                problems.append(f"{where} names no file")
            elif anchor and linked.suffix == ".md" and anchor not in anchors(linked.read_text(encoding="utf-8")):
                problems.append(f"{where}: no heading of {linked.name} has that anchor")
    return problems


def main(argv):
    if len(argv) == 4 and argv[1] == "layers":
        uses, _ = check_includes.read_table(argv[3])
        problems = check_layers(Path(argv[2]).read_text(encoding="utf-8"), uses)
    elif len(argv) == 4 and argv[1] == "update-ends":
        problems = check_update_ends(Path(argv[2]).read_text(encoding="utf-8"), update_ends.read_ends(argv[3]))
    elif len(argv) == 3 and argv[1] == "links":
        problems = check_links(argv[2])
    else:
        print(__doc__, file=sys.stderr)
        return 2
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
