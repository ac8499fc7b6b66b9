#!/usr/bin/env python3
"""Every tree the scripts configure is a preset of CMakePresets.json that this
CMake reads: no script configures a tree by a cmake line of its own, and
every preset a script names is there.
Usage: check_presets.py <source dir> <cmake>"""
import re
import subprocess
import sys
from pathlib import Path


def main():
    source, cmake = Path(sys.argv[1]), sys.argv[2]
    listed = subprocess.run([cmake, "--list-presets=all"], cwd=source, capture_output=True, text=True)
    if listed.returncode != 0:
        sys.exit(f"cmake cannot read {source / 'CMakePresets.json'}:\n{listed.stderr}")
    configure = listed.stdout.split("Available build presets:")[0]
    presets = set(re.findall(r'^\s+"([^"]+)"', configure, re.M))
    faults = []
    for script in sorted((source / "scripts").glob("*.sh")):
        for number, line in enumerate(script.read_text().splitlines(), 1):
            if line.lstrip().startswith("#") or not re.search(r"\bcmake\s+-S\b", line):
                continue
            named = re.search(r"--preset[= ]\"?([\w$-]+)", line)
            if not named:
                faults.append(f"{script.name}:{number}: configures a tree without a preset: {line.strip()}")
            elif not named.group(1).startswith("$") and named.group(1) not in presets:
                faults.append(f"{script.name}:{number}: no preset {named.group(1)} in CMakePresets.json")
        for name in re.findall(r"\b(?:build|preset)\s+(bench-[\w-]+)", script.read_text()):
            if name not in presets:
                faults.append(f"{script.name}: no preset {name} in CMakePresets.json")
    if faults:
        sys.exit("\n".join(faults))


if __name__ == "__main__":
    main()
