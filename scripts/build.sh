#!/usr/bin/env bash
# Builds both builds: native (logic and unit tests) and the Windows exe.
# Usage: scripts/build.sh [settings.ini]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
settings="${1:-$root/config/demo.ini}"
jobs="$(nproc)"
cmake -S "$root" -B "$root/build/native" -DCMAKE_BUILD_TYPE=Debug -DTOVIRA_SETTINGS="$settings" >/dev/null
cmake --build "$root/build/native" -j"$jobs"
cmake -S "$root" -B "$root/build/win32" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" \
      -DCMAKE_BUILD_TYPE=Release -DTOVIRA_SETTINGS="$settings" >/dev/null
cmake --build "$root/build/win32" -j"$jobs"
