#!/usr/bin/env bash
# Installs every Debian package the builds, the tests and the demo need.
# Safe to run again: it does nothing when everything is in place.
# --missing only prints the packages that are not installed, one a line.
set -euo pipefail

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

packages=(
  cmake make g++ pkg-config libgtest-dev libgmock-dev
  clang libclang-rt-14-dev
  g++-mingw-w64-i686
  wine wine32:i386 wine64 xvfb xdotool imagemagick x11-utils x11-xserver-utils
  unixodbc unixodbc-dev libodbc2:i386 odbc-postgresql odbc-postgresql:i386
  postgresql postgresql-client
  python3 python3-pil python3-pytest python3-pytest-xdist python3-pefile
  openbox osslsigncode openssl wixl msitools
  file procps libbenchmark-dev
  chromium
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ "${1:-}" = "--missing" ]; then
  [ ${#missing[@]} -eq 0 ] || printf '%s\n' "${missing[@]}"
  exit 0
fi
[ ${#missing[@]} -eq 0 ] && exit 0

if ! dpkg --print-foreign-architectures | grep -qx i386; then
  $SUDO dpkg --add-architecture i386
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
