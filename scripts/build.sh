#!/usr/bin/env bash
# Builds the native build (logic and unit tests), the Windows exe with the
# given settings (default config/demo.ini) in build/win32 and the exe the
# Wine tests run. Each tree is a preset of CMakePresets.json (native,
# native-asan, win32, win32-test), the settings that vary given on top.
# What a firm ships is made by scripts/ship.sh, into a folder of its own
# under dist/.
# Usage: scripts/build.sh [settings.ini]
#   TOVIRA_JOBS caps the parallel jobs (default: every core).
# TOVIRA_SKIP_SANITIZERS=1 leaves out the sanitizer tree, TOVIRA_SKIP_TEST_EXE=1
# the test exe (the demo needs neither).
# The options of earlier versions, --sign CERT.pfx, --msi, --updater FILE,
# --per-machine and --publish-url URL, still work: they hand over to
# scripts/ship.sh (its options of the same names; --msi alone ships
# unsigned), which checks first, before the trees are built.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
ship=() shipping=""
while [ $# -gt 0 ]; do
  case "$1" in
    --sign)
      [ -n "${2:-}" ] || { echo "build.sh: --sign needs a certificate file" >&2; exit 2; }
      ship+=(--sign "$(realpath "$2")"); shipping=1; shift 2 ;;
    --msi) shipping=1; shift ;;
    --updater)
      [ -f "${2:-}" ] || { echo "build.sh: --updater needs the updater's file (ToviraB2bTm.exe), not '${2:-}'" >&2; exit 2; }
      ship+=(--updater "$(realpath "$2")"); shift 2 ;;
    --per-machine) ship+=(--per-machine); shift ;;
    --publish-url)
      [ -n "${2:-}" ] || { echo "build.sh: --publish-url needs the address the packages are published under" >&2; exit 2; }
      ship+=(--publish-url "$2"); shift 2 ;;
    -*) echo "build.sh: unknown option $1" >&2; exit 2 ;;
    *) break ;;
  esac
done
if [ -z "$shipping" ] && [ ${#ship[@]} -gt 0 ]; then
  echo "build.sh: --updater, --per-machine and --publish-url go with --msi or --sign" >&2; exit 2
fi
if [ -n "$shipping" ]; then
  echo "build.sh: shipping from build.sh is kept for earlier users: ship with scripts/ship.sh (the same options) after scripts/build.sh" >&2
fi
settings="$(realpath "${1:-$root/config/demo.ini}")"
jobs="${TOVIRA_JOBS:-$(nproc)}"
if [ -n "$shipping" ]; then
  # What shipping refuses (a stamp, a certificate) is refused before the trees are built.
  "$root/scripts/ship.sh" --check "${ship[@]}" "$settings"
fi
# Each tree is named before its build, so that a reader of the progress
# (the demo's, say) can tell them apart.
echo "build.sh: build/native: the logic, its unit tests and the scramble tool"
cmake -S "$root" --preset native >/dev/null
# The settings tool that configure step built serves the other trees too.
export TOVIRA_SETTINGS_TOOL="$root/build/native/settings-tool/make_settings"
cmake --build "$root/build/native" -j"$jobs"
if [ "${TOVIRA_SKIP_SANITIZERS:-}" != 1 ]; then
  # The same logic and tests under AddressSanitizer and UndefinedBehaviorSanitizer,
  # built by clang with the coverage libFuzzer needs, and the fuzz targets.
  echo "build.sh: build/native-asan: the same under the sanitizers, and the fuzz targets"
  cmake -S "$root" --preset native-asan >/dev/null
  cmake --build "$root/build/native-asan" -j"$jobs"
fi
echo "build.sh: build/win32: the launcher, ToviraB2b.exe, with ${settings#"$root/"}"
cmake -S "$root" --preset win32 -DTOVIRA_SETTINGS="$settings" >/dev/null
cmake --build "$root/build/win32" -j"$jobs"
if [ -n "$shipping" ]; then
  # Signed, packaged and checksummed in dist/<firm>-<stamp>/, never in the tree.
  TOVIRA_SHIP_TREE="$root/build/win32" "$root/scripts/ship.sh" "${ship[@]}" "$settings"
fi
if [ "${TOVIRA_SKIP_TEST_EXE:-}" != 1 ]; then
  # The test exe's service port is part of its settings: one for each build
  # (or TOVIRA_TEST_PORT) and one for each copy that a parallel test worker
  # runs, so that no two runs or workers on one machine meet. A second exe of
  # the same tree (and a copy of it per worker) speaks HTTPS to a service of
  # its own port (or TOVIRA_TEST_HTTPS_PORT).
  source "$root/tests/support/workers.sh"
  mkdir -p "$root/build"
  workers="$(tovira_test_workers)"
  { read -r worker_settings; read -r https_worker_settings; read -r rollout_settings; } < <(/usr/bin/python3 \
      "$root/tests/support/test_settings.py" "$root/tests/e2e/test-settings.ini" "$root/build" "$workers")
  # Each test launcher is also built as a newer and an older build (the
  # update roads run between real builds): the same settings, another
  # BuildStamp, those of the preset's TOVIRA_TEST_STAMPS.
  echo "build.sh: build/win32-test: the exe the tests run, its copies and their builds of other stamps"
  cmake -S "$root" --preset win32-test \
        -DTOVIRA_WORKER_SETTINGS="$worker_settings" \
        -DTOVIRA_HTTPS_WORKER_SETTINGS="$https_worker_settings" \
        -DTOVIRA_ROLLOUT_SETTINGS="$rollout_settings" >/dev/null
  cmake --build "$root/build/win32-test" -j"$jobs"
fi
