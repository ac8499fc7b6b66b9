"""The e2e helpers before they were split, for test modules written against
the one harness: the Wine session (wine_session.py), the launcher
(launcher.py) and the database (database_support.py). New modules import
from those."""
from database_support import PsqlError, load_sql, psql  # noqa: F401
from launcher import CAPTION, CONTROL_IDS, EXE_NAME, Launcher, walk  # noqa: F401
from wine_session import (BROWSER_PATHS, LAUNCHER_DIR, ROOT, UPDATER, HarnessError, Recorder,  # noqa: F401
                          WineSession, built_exe, built_settings, output_dir, place_file, wait_until, worker_index)
