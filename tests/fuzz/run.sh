#!/usr/bin/env bash
# Runs every fuzz target of a build tree for a bounded time, all at once,
# starting from the committed corpus, and prints how many inputs each tried.
# Fails when a target finds an input that breaks a property or a sanitizer;
# the input is kept as <output>/<target>-crash-* and shown in <target>.log.
# Usage: tests/fuzz/run.sh <build tree> <output folder> [seconds per target]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
tree="$1" out="$2" seconds="${3:-10}"
mkdir -p "$out"

names=() pids=()
for exe in "$tree"/tests/fuzz/*_fuzz; do
  name="$(basename "$exe" _fuzz)"
  work="$out/$name.corpus"
  rm -rf "$work" && mkdir -p "$work"
  # New inputs go to the scratch folder; the committed corpus is only read.
  "$exe" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
         -artifact_prefix="$out/$name-" "$work" "$here/corpus/$name" >"$out/$name.log" 2>&1 &
  names+=("$name") pids+=("$!")
done
[ ${#names[@]} -gt 0 ] || { echo "no fuzz targets in $tree" >&2; exit 1; }

failed=0
for i in "${!names[@]}"; do
  name="${names[$i]}" log="$out/${names[$i]}.log"
  status=0
  wait "${pids[$i]}" || status=$?
  runs="$(grep -o 'number_of_executed_units: [0-9]*' "$log" | grep -o '[0-9]*$' || echo "?")"
  printf 'fuzz %-16s %10s executions in %ss\n' "$name" "$runs" "$seconds"
  if [ "$status" -ne 0 ]; then
    failed=1
    echo "fuzz $name: found an input that fails (exit $status):" >&2
    grep -E -A1 'property failed|ERROR: |SUMMARY' "$log" | head -20 >&2
  fi
  rm -rf "$out/$name.corpus"
done
exit "$failed"
