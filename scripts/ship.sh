#!/usr/bin/env bash
# A firm's ship build: what the package takes from the settings and the
# certificate are checked first, then only what ships is built (the launcher,
# and the updater when the tree has its target), signed, packaged and
# checksummed in a staging folder, which becomes
# <out>/<firm code in plain letters>-<BuildStamp>[-permachine]/ only when
# every step passed:
#   ToviraB2b.exe, ToviraB2bTm.exe (when there is one), ToviraB2b-<stamp>.msi
#   (or ...-permachine.msi), a .sha256 beside each, ProductCode.txt, and with
#   --publish-url the update description guncelleme.txt and the version text
#   surum.txt (packaging/describe.py).
# On a failure the message names the step, and that folder (an earlier
# build's of the same stamp, or none) is left as it was.
# Usage: scripts/ship.sh [--sign CERT.pfx] [--per-machine]
#                        [--updater ToviraB2bTm.exe] [--publish-url URL] [--out DIR] [--check] settings.ini
#   --sign: Authenticode with that PFX, its password in TOVIRA_SIGN_PASSWORD or
#     TOVIRA_SIGN_PASSWORD_FILE (see scripts/ship-exe.sh); without it nothing
#     is signed and the output says so.
#   --updater: the firm's own updater, in place of the tree's ToviraB2bTm.
#   --publish-url: the address the builds' folders are published under
#     (https://, plain http:// on the loopback only): the description names
#     the packages at URL<folder>/<file>, checked against them before the
#     folder is put in place.
#   --out: the folder that holds the builds' folders (default dist/).
#   --check: the first two steps only (scripts/build.sh asks before it builds).
#   TOVIRA_SHIP_TREE: the build tree (default build/win32, the one
#   scripts/build.sh builds, so that a ship after a build takes seconds);
#   TOVIRA_JOBS caps the parallel jobs.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cert="" per_machine="" updater="" out="$root/dist" check_only="" publish_url=""
usage="usage: scripts/ship.sh [--sign CERT.pfx] [--per-machine] [--updater ToviraB2bTm.exe] [--publish-url URL] [--out DIR] [--check] settings.ini"
while [ $# -gt 0 ]; do
  case "$1" in
    --sign)
      [ -n "${2:-}" ] || { echo "ship: --sign needs a certificate file" >&2; exit 2; }
      cert="$(realpath "$2")"; shift 2 ;;
    --per-machine) per_machine=1; shift ;;
    --check) check_only=1; shift ;;
    --updater)
      [ -f "${2:-}" ] || { echo "ship: --updater needs the updater's file (ToviraB2bTm.exe), not '${2:-}'" >&2; exit 2; }
      updater="$(realpath "$2")"; shift 2 ;;
    --publish-url)
      [ -n "${2:-}" ] || { echo "ship: --publish-url needs the address the packages are published under" >&2; exit 2; }
      publish_url="$2"; shift 2 ;;
    --out)
      [ -n "${2:-}" ] || { echo "ship: --out needs a folder" >&2; exit 2; }
      out="$(realpath -m "$2")"; shift 2 ;;
    -*) echo "ship: unknown option $1" >&2; echo "$usage" >&2; exit 2 ;;
    *) break ;;
  esac
done
[ $# -eq 1 ] || { echo "$usage" >&2; exit 2; }
[ -f "$1" ] || { echo "ship: no settings file $1" >&2; exit 2; }
settings="$(realpath "$1")"
tree="${TOVIRA_SHIP_TREE:-$root/build/win32}"
jobs="${TOVIRA_JOBS:-$(nproc)}"
started=$SECONDS

step="" staging="" target=""
# Every failure ends here: the step is named, the staging folder goes.
finish() {
  local rc=$?
  [ -n "$staging" ] && rm -rf "$staging"
  if [ "$rc" -ne 0 ] && [ -n "$step" ]; then
    echo "ship: FAILED at the step \"$step\"${target:+; $target is left as it was}" >&2
  fi
  exit "$rc"
}
trap finish EXIT
begin() { step="$1"; echo "ship: [$step]"; }

begin "settings"
check_args=(--settings "$settings")
[ -n "$per_machine" ] && check_args+=(--per-machine)
{ read -r package; read -r folder; read -r stamp; } < <(/usr/bin/python3 "$root/packaging/make_msi.py" --check \
    "${check_args[@]}" || echo "")
[ -n "${package:-}" ] || exit 1  # make_msi said why
target="$out/${folder// /-}-$stamp${per_machine:+-permachine}"
describe=(/usr/bin/python3 "$root/packaging/describe.py")
if [ -n "$publish_url" ]; then publish_url="$("${describe[@]}" --check-url "$publish_url")"; fi

# The trial key that lets an unsigned updater install unsigned packages has
# no place in a signed build.
if [ -n "$cert" ] && grep -Eq '^[[:space:]]*UpdateAcceptUnsigned[[:space:]]*=[[:space:]]*yes[[:space:]]*$' "$settings"; then
  echo "ship: $settings sets UpdateAcceptUnsigned = yes, which is for trials with an unsigned updater;" \
       "a signed build refuses it: remove the key (or set it to no)" >&2
  exit 2
fi
if [ -n "$cert" ]; then
  begin "certificate"
  "$root/scripts/ship-exe.sh" --check-certificate "$cert"
fi
if [ -n "$check_only" ]; then
  step=""
  echo "ship: the settings${cert:+ and the certificate} can be shipped"
  exit 0
fi

begin "configure"
# The configure step checks the rest of the settings (and names the key).
[ -x "$root/build/native/settings-tool/make_settings" ] &&
  export TOVIRA_SETTINGS_TOOL="$root/build/native/settings-tool/make_settings"
# The win32 preset (as scripts/build.sh configures build/win32), in the ship tree.
cmake -S "$root" --preset win32 -B "$tree" -DTOVIRA_SETTINGS="$settings" >/dev/null

begin "build"
targets=(ToviraB2b)
own_updater=""
if [ -z "$updater" ]; then
  # The tree's updater, ToviraB2bTm.exe beside the launcher, when it has one.
  listed="$(cmake --build "$tree" --target help)"
  for name in ToviraB2b_updater ToviraB2bTm; do
    if grep -qx "\.\.\. $name" <<<"$listed"; then
      targets+=("$name")
      own_updater=1
      break
    fi
  done
fi
cmake --build "$tree" -j"$jobs" --target "${targets[@]}"
if [ -n "$own_updater" ]; then
  updater="$tree/ToviraB2bTm.exe"
  [ -f "$updater" ] || { echo "ship: the tree's ${targets[1]} target made no $updater" >&2; exit 1; }
fi

mkdir -p "$out"
# Beside the target, so that the last step is a rename on one file system.
staging="$(mktemp -d "$out/.staging-${folder// /-}-$stamp.XXXXXX")"
chmod "$(printf '%o' $(( 0777 & ~0$(umask) )))" "$staging"  # mktemp's folder is the owner's only
cp "$tree/ToviraB2b.exe" "$staging/ToviraB2b.exe"
[ -n "$updater" ] && cp "$updater" "$staging/ToviraB2bTm.exe"

begin "sign ToviraB2b.exe"
"$root/scripts/ship-exe.sh" "$staging/ToviraB2b.exe" ${cert:+"$cert"}
if [ -n "$updater" ]; then
  begin "sign ToviraB2bTm.exe"
  "$root/scripts/ship-exe.sh" "$staging/ToviraB2bTm.exe" ${cert:+"$cert"}
fi

begin "package"
# The package carries the programs as shipped (signed first), then is signed itself.
made="$(/usr/bin/python3 "$root/packaging/make_msi.py" --settings "$settings" --exe "$staging/ToviraB2b.exe" \
        --icon "$root/ui/pictures/ToviraB2b.ico" --out "$staging" \
        ${updater:+--updater "$staging/ToviraB2bTm.exe"} ${per_machine:+--per-machine})"
[ "$(basename "$made")" = "$package" ] || { echo "ship: the package is $made, not $package" >&2; exit 1; }

begin "sign $package"
"$root/scripts/ship-exe.sh" "$staging/$package" ${cert:+"$cert"}

begin "checksums"
product="$(msiinfo export "$staging/$package" Property | sed -n 's/^ProductCode\t\([^\r]*\)\r\?$/\1/p')"
[ -n "$product" ] || { echo "ship: no ProductCode in $package" >&2; exit 1; }
printf '%s\n' "$product" > "$staging/ProductCode.txt"
(cd "$staging" && sha256sum -c --quiet ./*.sha256)

if [ -n "$publish_url" ]; then
  begin "description"
  # Written from the files as shipped and read back against them: a
  # description that does not match its packages never leaves the staging.
  "${describe[@]}" --write "$staging" --url "$publish_url" --stamp "$stamp" --name "$(basename "$target")" >/dev/null
fi

begin "publish"
# An earlier build of the same stamp is set aside, then removed once the new
# one is in place.
old=""
if [ -e "$target" ]; then
  old="$(mktemp -d "$out/.replaced-${folder// /-}-$stamp.XXXXXX")"
  mv "$target" "$old/"
fi
if ! mv "$staging" "$target"; then
  [ -n "$old" ] && mv "$old/$(basename "$target")" "$target"
  exit 1
fi
staging=""
[ -n "$old" ] && rm -rf "$old"
step=""
echo "ship: $target ($(( SECONDS - started )) s):"
(cd "$target" && ls -1)
echo "ship: ProductCode $product: uninstall with msiexec /x $product /qn"
[ -n "$cert" ] || echo "ship: NOTHING in it is signed (give --sign CERT.pfx)"
[ -n "$updater" ] || echo "ship: WARNING: no ToviraB2bTm.exe in it (see the package's warning above)"
if [ -n "$publish_url" ]; then
  echo "ship: to publish, copy $(basename "$target")/ whole to the place served at $publish_url,"
  echo "ship:   then, last, its surum.txt to where VersionUrl is served (see \"Publishing an update\" in docs/deploying.md)"
else
  echo "ship: no update description (guncelleme.txt): give --publish-url with the packages' address"
fi
