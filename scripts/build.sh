#!/usr/bin/env bash
# Builds the native build (logic and unit tests), the Windows exe with the
# given settings (default config/demo.ini) and the exe the Wine tests run.
# Usage: scripts/build.sh [--sign CERT.pfx] [settings.ini]
#   --sign signs build/win32/ToviraB2b.exe with Authenticode (the password in
#   TOVIRA_SIGN_PASSWORD or TOVIRA_SIGN_PASSWORD_FILE, see scripts/ship-exe.sh);
#   without it the exe stays unsigned. Either way ToviraB2b.exe.sha256 is
#   written beside it. TOVIRA_JOBS caps the parallel jobs (default: every core).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cert=""
if [ "${1:-}" = "--sign" ]; then
  [ -n "${2:-}" ] || { echo "build.sh: --sign needs a certificate file" >&2; exit 2; }
  cert="$(realpath "$2")"
  shift 2
fi
settings="$(realpath "${1:-$root/config/demo.ini}")"
jobs="${TOVIRA_JOBS:-$(nproc)}"
toolchain="$root/cmake/mingw-i686.cmake"

cmake -S "$root" -B "$root/build/native" -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build "$root/build/native" -j"$jobs"
# The same logic and tests under AddressSanitizer and UndefinedBehaviorSanitizer,
# built by clang with the coverage libFuzzer needs, and the fuzz targets.
sanitizers="-O1 -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer -fsanitize=fuzzer-no-link"
cmake -S "$root" -B "$root/build/native-asan" -DCMAKE_BUILD_TYPE=Debug \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      -DCMAKE_C_FLAGS="$sanitizers" -DCMAKE_CXX_FLAGS="$sanitizers" -DTOVIRA_FUZZ=ON >/dev/null
cmake --build "$root/build/native-asan" -j"$jobs"
cmake -S "$root" -B "$root/build/win32" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
      -DCMAKE_BUILD_TYPE=Release -DTOVIRA_SETTINGS="$settings" >/dev/null
cmake --build "$root/build/win32" -j"$jobs"
"$root/scripts/ship-exe.sh" "$root/build/win32/ToviraB2b.exe" ${cert:+"$cert"}
if [ "${TOVIRA_SKIP_TEST_EXE:-}" != 1 ]; then
  # The test exe's service port is part of its settings: a free one for each
  # build (or TOVIRA_TEST_PORT), so that two runs on one machine never meet.
  free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
  port="${TOVIRA_TEST_PORT:-$(free_port)}"
  # A second exe of the same tree speaks HTTPS to a service of its own port.
  https_port="${TOVIRA_TEST_HTTPS_PORT:-$(free_port)}"
  mkdir -p "$root/build"
  write_settings() {  # file, sed expression: rewritten only when it changes
    sed "$2" "$root/tests/e2e/test-settings.ini" > "$1.new"
    cmp -s "$1.new" "$1" 2>/dev/null && rm "$1.new" || mv "$1.new" "$1"
  }
  write_settings "$root/build/test-settings.ini" "s|http://127\.0\.0\.1:18099|http://127.0.0.1:$port|"
  write_settings "$root/build/test-settings-https.ini" "s|http://127\.0\.0\.1:18099|https://localhost:$https_port|"
  cmake -S "$root" -B "$root/build/win32-test" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
        -DCMAKE_BUILD_TYPE=Release -DTOVIRA_SETTINGS="$root/build/test-settings.ini" \
        -DTOVIRA_HTTPS_TEST_SETTINGS="$root/build/test-settings-https.ini" >/dev/null
  cmake --build "$root/build/win32-test" -j"$jobs"
fi
