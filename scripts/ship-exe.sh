#!/usr/bin/env bash
# Readies a built exe (or the MSI package) for shipping: signs it with
# Authenticode when a certificate is given (otherwise leaves it unsigned and
# says so, removing a signature left from an earlier signed build), then
# writes its SHA-256 checksum beside it (FILE.sha256, in the form
# `sha256sum -c` reads).
# Usage: scripts/ship-exe.sh FILE [CERT.pfx]
#        scripts/ship-exe.sh --check-certificate CERT.pfx
#   The certificate's password comes from TOVIRA_SIGN_PASSWORD or the file
#   named by TOVIRA_SIGN_PASSWORD_FILE, never from the command line;
#   TOVIRA_SIGN_TIMESTAMP may name an RFC 3161 time-stamp server.
#   --check-certificate only checks that the password opens the PFX and that
#   it holds a private key (scripts/ship.sh asks before it builds).
# Everything is done on a copy beside the file; the file and its checksum are
# replaced only when every step succeeded, so a failed signing leaves both as
# they were.
set -euo pipefail
fail() { echo "ship-exe: $*" >&2; exit 1; }
check_only=""
if [ "${1:-}" = --check-certificate ]; then
  check_only=1
  cert="${2:-}"
  [ -n "$cert" ] || fail "--check-certificate needs a certificate file"
  work="$(mktemp -d)"
else
  file="$1"
  cert="${2:-}"
  name="$(basename "$file")"
  [ -f "$file" ] || fail "no file $file"
  # Beside the file, so that the final moves are renames on one file system.
  work="$(mktemp -d "$(dirname "$file")/.ship-$name.XXXXXX")"
fi
trap 'rm -rf "$work"' EXIT

# The password into a file of the work folder, only this user's.
read_password() {
  (
    umask 077
    if [ -n "${TOVIRA_SIGN_PASSWORD_FILE:-}" ]; then
      [ -f "$TOVIRA_SIGN_PASSWORD_FILE" ] && [ -r "$TOVIRA_SIGN_PASSWORD_FILE" ] ||
        fail "the password file named by TOVIRA_SIGN_PASSWORD_FILE cannot be read: $TOVIRA_SIGN_PASSWORD_FILE"
      cat "$TOVIRA_SIGN_PASSWORD_FILE" > "$work/pass"
    elif [ -n "${TOVIRA_SIGN_PASSWORD+set}" ]; then
      printf '%s' "$TOVIRA_SIGN_PASSWORD" > "$work/pass"
    else
      fail "give the certificate's password in TOVIRA_SIGN_PASSWORD or TOVIRA_SIGN_PASSWORD_FILE"
    fi
  )
}

# The two faults of a PFX that osslsigncode words least clearly: a password
# that does not open it, and a file without the private key. Sets `why`.
check_certificate() {
  local base flag="" opened="" legacy keys
  base="$(basename "$cert")"
  for legacy in "" -legacy; do
    if openssl pkcs12 $legacy -in "$cert" -nokeys -passin "file:$work/pass" >/dev/null 2>&1; then
      opened=1 flag="$legacy"; break
    fi
  done
  if [ -z "$opened" ]; then
    why="the password does not open $base (or it is not a PFX/PKCS#12 file)"
    return 1
  fi
  keys="$(openssl pkcs12 $flag -in "$cert" -nocerts -nodes -passin "file:$work/pass" 2>/dev/null |
          grep -c "PRIVATE KEY" || true)"
  if [ "${keys:-0}" -eq 0 ]; then
    why="$base holds no private key, so it cannot sign: export the code-signing certificate again with its private key (a .pfx that includes the key)"
    return 1
  fi
}

if [ -n "$check_only" ]; then
  [ -f "$cert" ] || fail "no certificate file $cert"
  read_password
  check_certificate || fail "$why"
  echo "ship-exe: $(basename "$cert") opens with the given password and holds a private key"
  exit 0
fi
cp -p "$file" "$work/in"

# A signature from an earlier signed build of an unchanged file goes first.
if osslsigncode extract-signature -in "$work/in" -out "$work/old.sig" >/dev/null 2>&1; then
  osslsigncode remove-signature -in "$work/in" -out "$work/unsigned" >/dev/null ||
    fail "could not remove the earlier signature of $name"
  mv "$work/unsigned" "$work/in"
fi

if [ -n "$cert" ]; then
  [ -f "$cert" ] || fail "no certificate file $cert"
  read_password
  check_certificate || fail "signing $name failed: $why; $name and its checksum are left as they were"
  stamp=()
  [ -n "${TOVIRA_SIGN_TIMESTAMP:-}" ] && stamp=(-ts "$TOVIRA_SIGN_TIMESTAMP")
  if ! osslsigncode sign -pkcs12 "$cert" -readpass "$work/pass" -h sha256 -n "Tovira B2b" \
         "${stamp[@]}" -in "$work/in" -out "$work/signed" >"$work/log" 2>&1; then
    echo "ship-exe: signing $name failed; $name and its checksum are left as they were:" >&2
    cat "$work/log" >&2
    exit 1
  fi
  mv "$work/signed" "$work/in"
  # Who signed, and until when: read from the PFX's own certificate.
  signer=""
  for legacy in "" -legacy; do
    if signer="$(openssl pkcs12 $legacy -in "$cert" -clcerts -nokeys -passin "file:$work/pass" 2>/dev/null |
                 openssl x509 -noout -subject -enddate -nameopt utf8,sep_comma_plus 2>/dev/null)"; then
      break
    fi
  done
  rm -f "$work/pass"
  echo "ship-exe: $name signed with $(basename "$cert")"
  if [ -n "$signer" ]; then
    subject="$(printf '%s\n' "$signer" | sed -n 's/^subject=//p')"
    until="$(printf '%s\n' "$signer" | sed -n 's/^notAfter=//p')"
    echo "ship-exe:   certificate: $subject; valid until $until"
    [ -n "${TOVIRA_SIGN_TIMESTAMP:-}" ] ||
      echo "ship-exe:   no time stamp (TOVIRA_SIGN_TIMESTAMP): the signature is trusted only until then"
  fi
else
  echo "ship-exe: $name is NOT signed (give a certificate to sign it)"
fi
printf '%s  %s\n' "$(sha256sum < "$work/in" | cut -d' ' -f1)" "$name" > "$work/sum"
mv "$work/in" "$file"
mv "$work/sum" "$file.sha256"
echo "ship-exe: checksum in $file.sha256"
