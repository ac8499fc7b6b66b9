#!/usr/bin/env bash
# Writes the login window's reference pictures (tests/e2e/references/*.png)
# anew from what the window shows now: run it after a deliberate change of
# the look, then look at every changed picture (git diff names them) before
# committing it, as a change of code is reviewed.
#   extra arguments go to pytest, e.g. -k first_showing for some of them
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/tests/support/workers.sh"
workers="$(tovira_test_workers)"
"$root/scripts/install-deps.sh"
TOVIRA_TEST_WORKERS="$workers" TOVIRA_SKIP_SANITIZERS=1 "$root/scripts/build.sh"
export TOVIRA_TEST_OUTPUT="${TOVIRA_TEST_OUTPUT:-$root/build/test-output}"
mkdir -p "$TOVIRA_TEST_OUTPUT"
source "$root/tests/support/postgres.sh"
start_test_postgres
trap stop_test_postgres EXIT
# Without arguments every reference is written, so none is left of a state
# the tests no longer show.
[ $# -eq 0 ] && rm -f "$root"/tests/e2e/references/*.png
TOVIRA_UPDATE_REFERENCES=1 /usr/bin/python3 -m pytest -q -p no:cacheprovider -n "$workers" \
  "$root/tests/e2e/test_window_pictures.py" "$@"
git -C "$root" status --short -- tests/e2e/references
