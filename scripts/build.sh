#!/usr/bin/env bash
# Builds the native build (logic and unit tests), the Windows exe with the
# given settings (default config/demo.ini) and the exe the Wine tests run.
# Usage: scripts/build.sh [settings.ini]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
settings="$(realpath "${1:-$root/config/demo.ini}")"
jobs="$(nproc)"
toolchain="$root/cmake/mingw-i686.cmake"

cmake -S "$root" -B "$root/build/native" -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build "$root/build/native" -j"$jobs"
cmake -S "$root" -B "$root/build/win32" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
      -DCMAKE_BUILD_TYPE=Release -DTOVIRA_SETTINGS="$settings" >/dev/null
cmake --build "$root/build/win32" -j"$jobs"
if [ "${TOVIRA_SKIP_TEST_EXE:-}" != 1 ]; then
  cmake -S "$root" -B "$root/build/win32-test" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_BUILD_TYPE=Release -DTOVIRA_SETTINGS="$root/tests/e2e/test-settings.ini" >/dev/null
  cmake --build "$root/build/win32-test" -j"$jobs"
fi
