#!/usr/bin/env bash
# The benchmark: builds the floors (bench/floor.cpp, bench/lookalike.cpp,
# bench/download_floor.cpp), the launcher, its updater and the test programs
# against a settings file of its own, runs the launcher and the floors in
# rotating rounds under Wine + Xvfb, then the update road against the
# download floor (bench/run_bench.py), then the
# native scale benchmarks. Stops everything it started. The screen gets the
# summary (also kept in build/bench/summary-<time>.txt); the raw output of
# the run goes to build/bench/raw-<time>.log.
# Usage: scripts/run-bench.sh [--pairs N] [--update-rounds N] [--at COMMIT]
#   --update-rounds N  rounds of the update road against the download floor
#                (default: as many as pairs; 0: none).
#   --at COMMIT  measures the launcher (and the scale of its parsing) as it
#                was at COMMIT, beside this tree's floors (the update road
#                stays this tree's).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
pairs=15
rounds=""
at=""
while [ $# -gt 0 ]; do
  case "$1" in
    --pairs) pairs="$2"; shift 2 ;;
    --update-rounds) rounds="$2"; shift 2 ;;
    --at) at="$2"; shift 2 ;;
    -h|--help) echo "usage: $0 [--pairs N] [--update-rounds N] [--at COMMIT]"; exit 0 ;;
    *) echo "usage: $0 [--pairs N] [--update-rounds N] [--at COMMIT]" >&2; exit 2 ;;
  esac
done
out="$root/build/bench"
mkdir -p "$out"
stamp="$(date -u +%Y%m%dT%H%M%SZ)"
raw="$out/raw-$stamp.log"
summary="$out/summary-$stamp.txt"
"$root/scripts/install-deps.sh" >>"$raw" 2>&1 || { tail -20 "$raw"; echo "installing failed: $raw" >&2; exit 1; }
jobs=$(( $(nproc) < 6 ? $(nproc) : 6 ))
echo "building (logs in ${out#"$root/"}/*/build.log)"

# The test settings with a loopback port of the benchmark's own for the
# configuration service, written as the tests' are: build/bench/settings.ini,
# which the bench-win32 preset builds with.
/usr/bin/python3 "$root/tests/support/test_settings.py" --one "$root/tests/e2e/test-settings.ini" "$out/settings.ini"

build() {  # preset source-tree build-tree -- targets...: the preset's tree of that source, in build-tree
  local preset="$1" src="$2" tree="$3"; shift 4
  local settings=()  # given on top: an earlier commit's tree (--at) is not this one
  [ "$preset" = bench-win32 ] && settings=(-DTOVIRA_SETTINGS="$out/settings.ini")
  mkdir -p "$tree"
  { cmake -S "$src" --preset "$preset" -B "$tree" "${settings[@]}" &&
    cmake --build "$tree" -j"$jobs" --target "$@"; } >"$tree/build.log" 2>&1 ||
    { tail -40 "$tree/build.log"; echo "build failed: $tree/build.log" >&2; exit 1; }
}

build bench-win32 "$root" "$out/win32" -- ToviraB2b ToviraB2b_updater floor lookalike download_floor recorder readback
launcher="$out/win32/ToviraB2b.exe"
scale_src="$root"
if [ -n "$at" ]; then
  # That commit's tree with this tree's benchmark folder beside it.
  src="$out/at-src"
  rm -rf "$src" && mkdir -p "$src"
  git -C "$root" archive "$at" | tar -x -C "$src"
  rm -rf "$src/bench" && cp -r "$root/bench" "$src/bench"
  # Built by this tree's presets and toolchain.
  cp "$root/CMakePresets.json" "$src/" && mkdir -p "$src/cmake" && cp "$root/cmake/mingw-i686.cmake" "$src/cmake/"
  grep -q TOVIRA_BENCH "$src/CMakeLists.txt" || echo 'if(TOVIRA_BENCH)
  add_subdirectory(bench)
endif()' >> "$src/CMakeLists.txt"
  build bench-win32 "$src" "$out/at-win32" -- ToviraB2b
  launcher="$out/at-win32/ToviraB2b.exe"
  scale_src="$src"
fi
build bench-native "$scale_src" "$out/native${at:+-at}" -- scale_bench

echo "running $pairs pairs of each kind under Wine (raw output: ${raw#"$root/"})"
/usr/bin/python3 "$root/bench/run_bench.py" --launcher "$launcher" --floor "$out/win32/bench/floor.exe" --lookalike "$out/win32/bench/lookalike.exe" \
  --tools "$out/win32/tests/wine" --settings "$out/settings.ini" --pairs "$pairs" --out "$out/pairs-$stamp.json" \
  --updater "$out/win32/ToviraB2bTm.exe" --download-floor "$out/win32/bench/download_floor.exe" \
  --update-rounds "${rounds:-$pairs}" --raw "$raw" | tee "$summary"

{
  echo
  echo "Scale of the parsing of outside input (native, 1 KB to 10 MB; a family skips the sizes after one over 0.25 s):"
} | tee -a "$summary"
echo "== scale benchmarks" >>"$raw"
"$out/native${at:+-at}/bench/scale_bench" --benchmark_min_time=0.2 --benchmark_out="$out/scale-$stamp.json" \
  --benchmark_out_format=json >>"$raw" 2>&1
/usr/bin/python3 "$root/bench/scale_summary.py" "$out/scale-$stamp.json" | tee -a "$summary"
echo
echo "summary: ${summary#"$root/"}; raw output: ${raw#"$root/"}; samples: ${out#"$root/"}/pairs-$stamp.json"
