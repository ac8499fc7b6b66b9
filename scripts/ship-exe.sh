#!/usr/bin/env bash
# Readies a built exe (or the MSI package) for shipping: signs it with
# Authenticode when a certificate is given (otherwise leaves it unsigned and
# says so, removing a signature left from an earlier signed build), then
# writes its SHA-256 checksum beside it (FILE.sha256, in the form
# `sha256sum -c` reads).
# Usage: scripts/ship-exe.sh FILE [CERT.pfx]
#   The certificate's password comes from TOVIRA_SIGN_PASSWORD or the file
#   named by TOVIRA_SIGN_PASSWORD_FILE, never from the command line;
#   TOVIRA_SIGN_TIMESTAMP may name an RFC 3161 time-stamp server.
# Everything is done on a copy beside the file; the file and its checksum are
# replaced only when every step succeeded, so a failed signing leaves both as
# they were.
set -euo pipefail
file="$1"
cert="${2:-}"
name="$(basename "$file")"
fail() { echo "ship-exe: $*" >&2; exit 1; }
[ -f "$file" ] || fail "no file $file"
# Beside the file, so that the final moves are renames on one file system.
work="$(mktemp -d "$(dirname "$file")/.ship-$name.XXXXXX")"
trap 'rm -rf "$work"' EXIT
cp -p "$file" "$work/in"

# A signature from an earlier signed build of an unchanged file goes first.
if osslsigncode extract-signature -in "$work/in" -out "$work/old.sig" >/dev/null 2>&1; then
  osslsigncode remove-signature -in "$work/in" -out "$work/unsigned" >/dev/null ||
    fail "could not remove the earlier signature of $name"
  mv "$work/unsigned" "$work/in"
fi

if [ -n "$cert" ]; then
  [ -f "$cert" ] || fail "no certificate file $cert"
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
