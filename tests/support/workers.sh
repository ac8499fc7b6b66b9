# How many workers run the tests under Wine side by side: TOVIRA_TEST_WORKERS,
# or one per core up to 8 (each worker is an Xvfb, a Wine prefix and a
# launcher that mostly waits for its windows).
tovira_test_workers() {
  local n="${TOVIRA_TEST_WORKERS:-}"
  if [ -z "$n" ]; then
    n="$(nproc)"
    [ "$n" -gt 8 ] && n=8
  fi
  [ "$n" -ge 1 ] 2>/dev/null || { echo "TOVIRA_TEST_WORKERS must be a number of 1 or more" >&2; return 1; }
  echo "$n"
}
