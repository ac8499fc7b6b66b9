#!/usr/bin/env python3
"""Reads every quoted #include of the program's sources and fails when a file
includes a layer that its own layer does not use (directly or through another
layer), or when the folders include one another in a loop.

Usage: check_includes.py SOURCE_ROOT LAYER_TABLE
The layer table is the one the build writes: one line a layer, its folder
first, then the folders of the layers it uses.
"""
import re
import sys
from pathlib import Path

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
SOURCE_SUFFIXES = {".h", ".hpp", ".cpp", ".cc", ".rc"}


def read_table(path):
    uses = {}
    for line in Path(path).read_text().splitlines():
        words = line.split()
        if words:
            uses[words[0]] = words[1:]
    return uses


def allowed_closure(uses):
    """Each folder with every folder it may include: itself and all it uses."""
    closure = {}

    def reach(folder, seen):
        if folder in closure:
            return closure[folder]
        if folder in seen:
            raise ValueError("the layer table has a loop through " + folder)
        found = {folder}
        for used in uses.get(folder, []):
            found |= reach(used, seen | {folder})
        closure[folder] = found
        return found

    for folder in uses:
        reach(folder, set())
    return closure


def folder_of(path, folders):
    """The deepest layer folder that holds the path, or None."""
    best = None
    for folder in folders:
        if path == folder or path.startswith(folder + "/"):
            if best is None or len(folder) > len(best):
                best = folder
    return best


def find_loop(edges):
    """A loop in the folder graph as a list of folders, or None."""
    state = {}
    stack = []

    def visit(node):
        state[node] = "open"
        stack.append(node)
        for nxt in sorted(edges.get(node, ())):
            if state.get(nxt) == "open":
                return stack[stack.index(nxt):] + [nxt]
            if nxt not in state:
                loop = visit(nxt)
                if loop:
                    return loop
        stack.pop()
        state[node] = "done"
        return None

    for node in sorted(edges):
        if node not in state:
            loop = visit(node)
            if loop:
                return loop
    return None


def check(root, uses):
    root = Path(root)
    closure = allowed_closure(uses)
    folders = list(uses)
    problems = []
    edges = {}
    for folder in folders:
        for file in sorted((root / folder).glob("*")):
            if file.suffix not in SOURCE_SUFFIXES or not file.is_file():
                continue
            rel = file.relative_to(root).as_posix()
            own = folder_of(rel, folders)
            for number, line in enumerate(file.read_text(errors="replace").splitlines(), 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                target = folder_of(match.group(1), folders)
                if target is None or target == own:
                    continue
                edges.setdefault(own, set()).add(target)
                if target not in closure[own]:
                    problems.append(f"{rel}:{number}: includes {match.group(1)}, but {own}/ may include only "
                                    + ", ".join(sorted(f + "/" for f in closure[own])))
    loop = find_loop(edges)
    if loop:
        problems.append("the folders include one another in a loop: " + " -> ".join(loop))
    return problems


def main(argv):
    if len(argv) != 3:
        print(__doc__, file=sys.stderr)
        return 2
    problems = check(argv[1], read_table(argv[2]))
    for problem in problems:
        print(problem)
    if not problems:
        print("every include follows the layers")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
