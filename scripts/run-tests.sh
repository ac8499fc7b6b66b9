#!/usr/bin/env bash
# Runs every test: the native unit tests, then the Windows-side tests of the
# real exe under Wine on a private Xvfb. Installs what it needs first.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"

# A private PostgreSQL for the ODBC tests, stopped on the way out.
source "$root/tests/support/postgres.sh"
start_test_postgres
trap stop_test_postgres EXIT

(cd "$root/build/native" && ctest --output-on-failure -j"$(nproc)")
if [ -d "$root/tests/e2e" ]; then
  /usr/bin/python3 -m pytest -q -p no:cacheprovider "$root/tests/e2e"
fi
