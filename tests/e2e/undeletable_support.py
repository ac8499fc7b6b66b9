"""A file of the prefix that cannot be deleted for the body of a with-block:
read-only, held open without sharing, or in a folder mounted read-only."""
import contextlib
import os
import subprocess

import pytest

WAYS = ["read-only file", "locked file", "read-only folder"]


@contextlib.contextmanager
def undeletable(session, windows_path, how):
    path = session.host_path(windows_path)
    if how == "read-only file":
        # Wine shows a file without write bits as FILE_ATTRIBUTE_READONLY.
        mode = path.stat().st_mode
        path.chmod(0o444)
        try:
            yield
        finally:
            path.chmod(mode)
    elif how == "locked file":
        with session.holding_open(windows_path):
            yield
    elif how == "read-only folder":
        # A mode bit would not stop root: the folder is mounted read-only
        # over itself instead.
        if os.geteuid() != 0:
            pytest.skip("a read-only mount needs root")
        folder = str(path.parent)
        subprocess.run(["mount", "--bind", folder, folder], check=True)
        try:
            subprocess.run(["mount", "-o", "remount,ro,bind", folder], check=True)
            yield
        finally:
            if subprocess.run(["umount", folder]).returncode != 0:
                subprocess.run(["umount", "-l", folder], check=True)
    else:
        raise ValueError(how)
