#!/usr/bin/env python3
"""Reads every #include of the program's sources and fails when a file
includes a layer that its own layer does not use (directly or through another
layer), a system header (<...>) outside the C++ standard library that its own
layer does not name, or when the folders include one another in a loop.

Usage: check_includes.py SOURCE_ROOT LAYER_TABLE
The layer table is the one the build writes: one line a layer, its folder
first, then the folders of the layers it uses and, in angle brackets, the
system headers it may include (<windows.h>).
"""
import re
import sys
from pathlib import Path

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
SYSTEM_INCLUDE = re.compile(r'^\s*#\s*include\s*<([^>]+)>')
# The C++ standard library (and its C headers), which every layer may use.
STANDARD = set("""
algorithm any array atomic barrier bit bitset cassert cctype cerrno cfenv cfloat charconv chrono cinttypes
climits clocale cmath codecvt compare complex concepts condition_variable coroutine csetjmp csignal cstdarg
cstddef cstdint cstdio cstdlib cstring ctime cuchar cwchar cwctype deque exception execution expected
filesystem format forward_list fstream functional future initializer_list iomanip ios iosfwd iostream
istream iterator latch limits list locale map memory memory_resource mutex new numbers numeric optional
ostream queue random ranges ratio regex scoped_allocator semaphore set shared_mutex source_location span
sstream stack stdexcept stop_token streambuf string string_view syncstream system_error thread tuple
type_traits typeindex typeinfo unordered_map unordered_set utility valarray variant vector version
assert.h ctype.h errno.h float.h inttypes.h limits.h locale.h math.h setjmp.h signal.h stdarg.h stddef.h
stdint.h stdio.h stdlib.h string.h time.h uchar.h wchar.h wctype.h
""".split())
SOURCE_SUFFIXES = {".h", ".hpp", ".cpp", ".cc", ".rc"}


def read_table(path):
    """The folders each layer uses, and the system headers each may include."""
    uses, system = {}, {}
    for line in Path(path).read_text().splitlines():
        words = line.split()
        if words:
            uses[words[0]] = [w for w in words[1:] if not w.startswith("<")]
            system[words[0]] = {w.strip("<>") for w in words[1:] if w.startswith("<")}
    return uses, system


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


def check(root, uses, system=None):
    """`system`: each folder's system headers beyond the standard library
    (none where it is not given)."""
    system = system or {}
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
                header = SYSTEM_INCLUDE.match(line)
                if header and header.group(1) not in STANDARD and header.group(1) not in system.get(own, ()):
                    named = sorted(system.get(own, ()))
                    problems.append(f"{rel}:{number}: includes <{header.group(1)}>, but {own}/ may include "
                                    + ("only the standard library and " + ", ".join(f"<{h}>" for h in named)
                                       if named else "no system header but the standard library's"))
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
    problems = check(argv[1], *read_table(argv[2]))
    for problem in problems:
        print(problem)
    if not problems:
        print("every include follows the layers")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
