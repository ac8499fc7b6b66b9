#!/usr/bin/env bash
# Readies a built exe for shipping: signs it with Authenticode when a
# certificate is given (otherwise leaves it unsigned and says so, removing a
# signature left from an earlier signed build), then writes its SHA-256
# checksum beside it (EXE.sha256, in the form `sha256sum -c` reads).
# Usage: scripts/ship-exe.sh EXE [CERT.pfx]
#   The certificate's password comes from TOVIRA_SIGN_PASSWORD or the file
#   named by TOVIRA_SIGN_PASSWORD_FILE, never from the command line;
#   TOVIRA_SIGN_TIMESTAMP may name an RFC 3161 time-stamp server.
set -euo pipefail
exe="$1"
cert="${2:-}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
name="$(basename "$exe")"

# A signature from an earlier signed build of an unchanged exe goes first.
if osslsigncode extract-signature -in "$exe" -out "$work/old.sig" >/dev/null 2>&1; then
  osslsigncode remove-signature -in "$exe" -out "$work/unsigned.exe" >/dev/null
  mv "$work/unsigned.exe" "$exe"
fi

if [ -n "$cert" ]; then
  [ -f "$cert" ] || { echo "ship-exe: no certificate file $cert" >&2; exit 1; }
  umask 077
  if [ -n "${TOVIRA_SIGN_PASSWORD_FILE:-}" ]; then
    cp "$TOVIRA_SIGN_PASSWORD_FILE" "$work/pass"
  elif [ -n "${TOVIRA_SIGN_PASSWORD+set}" ]; then
    printf '%s' "$TOVIRA_SIGN_PASSWORD" > "$work/pass"
  else
    echo "ship-exe: give the certificate's password in TOVIRA_SIGN_PASSWORD or TOVIRA_SIGN_PASSWORD_FILE" >&2
    exit 1
  fi
  stamp=()
  [ -n "${TOVIRA_SIGN_TIMESTAMP:-}" ] && stamp=(-ts "$TOVIRA_SIGN_TIMESTAMP")
  if ! osslsigncode sign -pkcs12 "$cert" -readpass "$work/pass" -h sha256 -n "Tovira B2b" \
         "${stamp[@]}" -in "$exe" -out "$work/signed.exe" >"$work/log" 2>&1; then
    echo "ship-exe: signing $name failed:" >&2
    cat "$work/log" >&2
    exit 1
  fi
  mv "$work/signed.exe" "$exe"
  echo "ship-exe: $name signed with $(basename "$cert")"
else
  echo "ship-exe: $name is NOT signed (give a certificate to sign it)"
fi
(cd "$(dirname "$exe")" && sha256sum "$name" > "$name.sha256")
echo "ship-exe: checksum in $exe.sha256"
