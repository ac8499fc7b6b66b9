#!/usr/bin/env bash
# Runs every test: the native unit tests, then the Windows-side tests of the
# real exe under Wine, side by side in workers (pytest-xdist), each with an
# Xvfb, a window manager, a Wine prefix and a copy of the launcher of its own.
# Installs what it needs first.
#   TOVIRA_TEST_WORKERS=n   how many Wine workers (default: one per core, up to 8)
#   extra arguments go to pytest, e.g. scripts/run-tests.sh -k signin
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
source "$root/tests/support/workers.sh"
workers="$(tovira_test_workers)"
started=$SECONDS
phase() { printf '\n== %s (%ds so far)\n' "$*" "$((SECONDS - started))"; }

phase "installing what is missing"
"$root/scripts/install-deps.sh"
phase "building"
TOVIRA_TEST_WORKERS="$workers" "$root/scripts/build.sh"

# A private PostgreSQL for the ODBC tests, stopped on the way out.
source "$root/tests/support/postgres.sh"
start_test_postgres
trap stop_test_postgres EXIT

phase "native unit tests (ctest)"
(cd "$root/build/native" && ctest --output-on-failure -j"$(nproc)")
if [ -d "$root/tests/e2e" ]; then
  phase "the exe under Wine (pytest, $workers workers)"
  /usr/bin/python3 -m pytest -v -rfEs --durations=15 -p no:cacheprovider -n "$workers" "$root/tests/e2e" "$@"
fi
phase "all tests passed"
