#!/usr/bin/python3
"""Writes the settings of the test exe and of each test worker's copy, each
with the configuration service on a loopback port of its own:
build/test-settings.ini and build/test-settings-<n>.ini (http://127.0.0.1),
and for the HTTPS build build/test-settings-https.ini and
build/test-settings-https-<n>.ini (https://localhost), which also give the
firm's logo (tests/settings/logo.bmp).

A port that an earlier build chose is kept while it is still free (so a
rebuild relinks nothing); otherwise a free one is drawn. TOVIRA_TEST_PORT
and TOVIRA_TEST_HTTPS_PORT fix the first files' ports.

The roll-out road's two builds, build/test-settings-rollout-20160331.ini and
-20160401.ini, share one more port of their own: two real builds of two
stamps whose updater reports to the reference back office there.

Usage: test_settings.py <template.ini> <build folder> <number of copies>
Prints three lines: the copies' plain settings files, then their HTTPS ones
(each a CMake list, without the first files), then the roll-out builds'.

       test_settings.py --one <template.ini> <settings.ini>
writes that one file, the plain kind on a port of its own (the benchmark's).
"""
import os
import re
import socket
import sys
from pathlib import Path

TEMPLATE_ADDRESS = "http://127.0.0.1:18099"
ROLLOUT_STAMPS = ("20160331", "20160401")
ROLLOUT_REPORT = "UpdateReportUrl = http://127.0.0.1:{port}/Guncelleme/Rapor.aspx\n"
LOGO = Path(__file__).resolve().parents[1] / "settings/logo.bmp"
KINDS = {  # name part, address with {port}, the variable that fixes the first port
    "plain": ("", "http://127.0.0.1:{port}", "TOVIRA_TEST_PORT"),
    "https": ("-https", "https://localhost:{port}", "TOVIRA_TEST_HTTPS_PORT"),
}


def port_of(path):
    try:
        found = re.search(r"(?:127\.0\.0\.1|localhost):(\d+)/", path.read_text(encoding="cp1254"))
    except OSError:
        return None
    return int(found.group(1)) if found else None


def claim(wanted, held):
    """A listening socket on `wanted` when it is free, else on a free port."""
    s = socket.socket()
    # A port whose earlier connections linger (TIME_WAIT) is free for the
    # service, which binds the same way.
    s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    try:
        s.bind(("127.0.0.1", wanted or 0))
    except OSError:
        s.bind(("127.0.0.1", 0))
    s.listen(1)  # listening, so no later bind here can share the port
    held.append(s)
    return s.getsockname()[1]


def write(target, content):
    if not target.is_file() or target.read_text(encoding="cp1254") != content:
        partial = target.with_name(target.name + ".new")
        partial.write_text(content, encoding="cp1254")
        os.replace(partial, target)


def read_template(template):
    text = template.read_text(encoding="cp1254")
    if TEMPLATE_ADDRESS not in text:
        sys.exit(f"{template}: no {TEMPLATE_ADDRESS} address to give a port of its own")
    return text


def write_one(template, target):
    text = read_template(template)
    held = []
    try:
        port = claim(port_of(target), held)
        write(target, text.replace(TEMPLATE_ADDRESS, KINDS["plain"][1].format(port=port)))
    finally:
        for s in held:
            s.close()


def main():
    if sys.argv[1:2] == ["--one"] and len(sys.argv) == 4:
        write_one(Path(sys.argv[2]), Path(sys.argv[3]))
        return
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    template, build, copies = Path(sys.argv[1]), Path(sys.argv[2]), int(sys.argv[3])
    text = read_template(template)
    held = []  # bound until every port is chosen, so no two files get the same one
    written, lists = [], []
    try:
        for part, address, variable in KINDS.values():
            targets = [build / f"test-settings{part}.ini"] + \
                      [build / f"test-settings{part}-{n}.ini" for n in range(1, copies)]
            for i, target in enumerate(targets):
                fixed = os.environ.get(variable) if i == 0 else None
                port = claim(int(fixed) if fixed else port_of(target), held)
                if fixed and port != int(fixed):
                    sys.exit(f"{variable}={fixed}: the port is in use")
                content = text.replace(TEMPLATE_ADDRESS, address.format(port=port))
                if part == "-https":
                    # The HTTPS build also shows a firm's own logo in place of the drawn mark.
                    content += f"LogoFile = {LOGO}\n"
                write(target, content)
            written += targets
            lists.append(";".join(str(t) for t in targets[1:]))
        targets = [build / f"test-settings-rollout-{stamp}.ini" for stamp in ROLLOUT_STAMPS]
        port = claim(port_of(targets[0]), held)
        for target, stamp in zip(targets, ROLLOUT_STAMPS):
            content = re.sub(r"(?m)^BuildStamp\s*=.*$", f"BuildStamp = {stamp}",
                             text.replace(TEMPLATE_ADDRESS, f"http://127.0.0.1:{port}"))
            write(target, content + ROLLOUT_REPORT.format(port=port))
        written += targets
        lists.append(";".join(str(t) for t in targets))
        for stale in build.glob("test-settings-*.ini"):
            if stale not in written:
                stale.unlink()
    finally:
        for s in held:
            s.close()
    print("\n".join(lists))


if __name__ == "__main__":
    main()
