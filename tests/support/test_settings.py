#!/usr/bin/python3
"""Writes the settings of the test exe and of each test worker's copy:
build/test-settings.ini and build/test-settings-<n>.ini, the tests' settings
file with the configuration service on a loopback port of each one's own.

A port that an earlier build chose is kept while it is still free (so a
rebuild relinks nothing); otherwise a free one is drawn. TOVIRA_TEST_PORT
fixes the first file's port.

Usage: test_settings.py <template.ini> <build folder> <number of copies>
"""
import os
import re
import socket
import sys
from pathlib import Path

TEMPLATE_PORT = "127.0.0.1:18099"


def port_of(path):
    try:
        found = re.search(r"127\.0\.0\.1:(\d+)/", path.read_text(encoding="cp1254"))
    except OSError:
        return None
    return int(found.group(1)) if found else None


def main():
    template, build, copies = Path(sys.argv[1]), Path(sys.argv[2]), int(sys.argv[3])
    text = template.read_text(encoding="cp1254")
    if TEMPLATE_PORT not in text:
        sys.exit(f"{template}: no {TEMPLATE_PORT} address to give a port of its own")
    targets = [build / "test-settings.ini"] + [build / f"test-settings-{n}.ini" for n in range(1, copies)]
    held = []  # bound until every port is chosen, so no two files get the same one
    fixed = os.environ.get("TOVIRA_TEST_PORT")
    try:
        for i, target in enumerate(targets):
            wanted = int(fixed) if i == 0 and fixed else port_of(target)
            s = socket.socket()
            # A port whose earlier connections linger (TIME_WAIT) is free
            # for the service, which binds the same way.
            s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
            try:
                s.bind(("127.0.0.1", wanted or 0))
            except OSError:
                if i == 0 and fixed:
                    raise
                s.bind(("127.0.0.1", 0))
            s.listen(1)  # listening, so no later bind here can share the port
            held.append(s)
            port = s.getsockname()[1]
            content = text.replace(TEMPLATE_PORT, f"127.0.0.1:{port}")
            if not target.is_file() or target.read_text(encoding="cp1254") != content:
                partial = target.with_name(target.name + ".new")
                partial.write_text(content, encoding="cp1254")
                os.replace(partial, target)
        for stale in build.glob("test-settings-*.ini"):
            if stale not in targets:
                stale.unlink()
    finally:
        for s in held:
            s.close()
    print(";".join(str(t) for t in targets[1:]))


if __name__ == "__main__":
    main()
