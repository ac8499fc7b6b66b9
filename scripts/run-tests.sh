#!/usr/bin/env bash
# Runs every test: the native unit tests, again under the sanitizers, a
# bounded run of each fuzz target, then the Windows-side tests of the real exe
# under Wine, side by side in workers (pytest-xdist), each with an Xvfb, a
# window manager, a Wine prefix and a copy of the launcher of its own.
# Installs what it needs first.
# Outputs (logs, screenshots, recordings) go to build/test-output.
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

out="${TOVIRA_TEST_OUTPUT:-$root/build/test-output}"
rm -rf "$out" && mkdir -p "$out"
export TOVIRA_TEST_OUTPUT="$out"

# A private PostgreSQL for the ODBC tests, stopped on the way out.
source "$root/tests/support/postgres.sh"
start_test_postgres
trap stop_test_postgres EXIT

# Each step's output is shown and kept; a failing step does not stop the
# later ones, so the secrets check always sees the whole run.
status=0
step() {
  local log="$1"
  shift
  "$@" 2>&1 | tee "$out/$log" || status=1
}
phase "native unit tests (ctest)"
step ctest-native.log bash -c "cd '$root/build/native' && ctest --output-on-failure -j$(nproc)"
phase "native unit tests under the sanitizers (ctest)"
step ctest-sanitizers.log env ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1 \
  bash -c "cd '$root/build/native-asan' && ctest --output-on-failure -j$(nproc)"
phase "fuzz targets, ${TOVIRA_FUZZ_SECONDS:-10}s each, all at once"
step fuzz.log "$root/tests/fuzz/run.sh" "$root/build/native-asan" "$out/fuzz" "${TOVIRA_FUZZ_SECONDS:-10}"
phase "the exe under Wine (pytest, $workers workers)"
step pytest.log /usr/bin/python3 -m pytest -v -rfEs --durations=15 -p no:cacheprovider -n "$workers" \
  "$root/tests/e2e" "$@"
# Last: no secret of the tests in anything the run left behind, nor in the
# program the tests ran.
/usr/bin/python3 "$root/tests/support/check_secrets.py" "$out" "$root/build/win32-test/ToviraB2b.exe" || status=1
if [ "$status" -eq 0 ]; then phase "all tests passed"; else phase "some tests FAILED (logs in ${out#"$root/"})"; fi
exit "$status"
