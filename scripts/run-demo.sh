#!/usr/bin/env bash
# The main job: builds the launcher with config/demo.ini, starts the reference
# back office (configuration service, portal page, PostgreSQL) on loopback and
# runs the launcher under Wine on this display. Without a display it runs its
# own Xvfb and says how to watch it. Ctrl-C, or closing the launcher, stops
# everything it started.
#
# TOVIRA_DEMO_PORT=<port> moves the configuration service (and the
# launcher's settings with it) off 18080, without touching config/demo.ini.
# Developer knobs: TOVIRA_DEMO_NO_BUILD=1 skips installing and building;
# TOVIRA_DEMO_NATIVE_DIR / TOVIRA_DEMO_WIN32_DIR name other build folders.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
state="$root/.run/demo"
native="${TOVIRA_DEMO_NATIVE_DIR:-$root/build/native}"
win32="${TOVIRA_DEMO_WIN32_DIR:-$root/build/win32}"
settings="$root/config/demo.ini"
python=/usr/bin/python3

say() { printf '[demo] %s\n' "$*" >&2; }
die() { say "$*"; exit 1; }

# Everything started here runs in a process group of its own (setsid), so
# that the clean-up can end it whole; the list holds the group ids.
groups=()
cleanup() {
  trap - EXIT INT TERM HUP
  say "stopping the demo"
  if [ -n "${WINEPREFIX:-}" ] && [ -d "$WINEPREFIX" ]; then
    wineserver -k >/dev/null 2>&1 || true
  fi
  local g
  for g in "${groups[@]}"; do kill -TERM -- "-$g" 2>/dev/null || true; done
  # Up to 5 s for them to end; what is left then is killed.
  local i alive
  for i in $(seq 50); do
    alive=0
    for g in "${groups[@]}"; do kill -0 -- "-$g" 2>/dev/null && alive=1; done
    [ "$alive" = 0 ] && break
    sleep 0.1
  done
  for g in "${groups[@]}"; do kill -KILL -- "-$g" 2>/dev/null || true; done
  if declare -F demo_db_stop >/dev/null; then demo_db_stop; fi
  say "stopped; nothing of the demo is running"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP

start_group() {  # start_group <log|-> <command...>: runs it in a new group
  local log="$1"; shift
  if [ "$log" = - ]; then
    setsid "$@" </dev/null &
  else
    setsid "$@" >>"$log" 2>&1 </dev/null &
  fi
  groups+=("$!")
}

port_busy() {
  "$python" -c 'import socket,sys; s=socket.socket(); sys.exit(0 if s.connect_ex(("127.0.0.1", int(sys.argv[1]))) == 0 else 1)' "$1"
}

# 1. Packages and the build.
mkdir -p "$state"
if [ -n "${TOVIRA_DEMO_PORT:-}" ]; then
  [[ "$TOVIRA_DEMO_PORT" =~ ^[0-9]+$ ]] && [ "$TOVIRA_DEMO_PORT" -ge 1 ] && [ "$TOVIRA_DEMO_PORT" -le 65535 ] ||
    die "TOVIRA_DEMO_PORT must be a port number (1-65535), not '$TOVIRA_DEMO_PORT'"
  # The demo's settings with the other port, kept beside the demo's state.
  sed "s|127\.0\.0\.1:18080/|127.0.0.1:$TOVIRA_DEMO_PORT/|" "$settings" >"$state/demo.ini"
  settings="$state/demo.ini"
fi
if [ "${TOVIRA_DEMO_NO_BUILD:-}" != 1 ]; then
  # The package tool's own words go to a log; here only what is done.
  sudo_cmd=""; [ "$(id -u)" -ne 0 ] && sudo_cmd=sudo
  missing="$("$root/scripts/install-deps.sh" --missing | wc -l)"
  if [ "$missing" -gt 0 ]; then
    say "installing $missing Debian packages (about 70 s on a fresh machine; apt's output in .run/demo/install.log)"
    "$root/scripts/install-deps.sh" >>"$state/install.log" 2>&1 ||
      { tail -20 "$state/install.log" >&2; die "installing the packages failed; the whole log is in .run/demo/install.log"; }
  fi
  # The portal page wants a real browser on this machine.
  if ! command -v chromium >/dev/null && ! command -v firefox >/dev/null && ! command -v firefox-esr >/dev/null; then
    say "installing Debian's chromium to show the portal page (about 350 MB; log in .run/demo/install.log)"
    DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends chromium \
        >>"$state/install.log" 2>&1 ||
      say "chromium could not be installed; the portal page's text will be printed instead"
  fi
  # The whole log goes to build.log. Progress shows only when something is
  # built, under the name of the tree being built; an up-to-date build says so
  # in one line.
  : >"$state/build.log"
  [ -f "$win32/ToviraB2b.exe" ] || say "the first build takes about a minute; its progress follows"
  if ! TOVIRA_SKIP_TEST_EXE=1 TOVIRA_SKIP_SANITIZERS=1 "$root/scripts/build.sh" "$settings" 2>&1 | tee "$state/build.log" |
      awk -v settings="${settings#"$root/"}" '
        /^build\.sh: / { tree = substr($0, 11); shown = 0; next }
        /Building|Linking/ { if (!shown) { printf "[demo] building %s\n", tree; shown = 1; any = 1 }
                             work = 1; next }
        /Built target/ { if (work) { match($0, /[0-9]+%/); printf "[demo]   %s built: %s\n", substr($0, RSTART, RLENGTH), $NF }
                         work = 0; fflush(); next }
        END { if (!any) printf "[demo] the launcher is built and up to date (build/win32, with %s)\n", settings }' >&2; then
    tail -30 "$state/build.log" >&2; die "the build failed; the whole log is in .run/demo/build.log"
  fi
fi
exe="$win32/ToviraB2b.exe"
standin="$win32/demo/wine/browser_standin.exe"
scramble="$native/tools/scramble"
for f in "$exe" "$standin" "$scramble"; do [ -f "$f" ] || die "missing $f: run without TOVIRA_DEMO_NO_BUILD"; done
built_with="$(sed -n 's/^TOVIRA_SETTINGS:FILEPATH=//p' "$win32/CMakeCache.txt" 2>/dev/null || true)"
if [ -n "$built_with" ] && [ "$built_with" != "$settings" ]; then
  say "warning: $exe was built with $built_with, not ${settings#"$root/"}: run without TOVIRA_DEMO_NO_BUILD"
fi

for log in xvfb backoffice wine; do : >"$state/$log.log"; done
port="$(sed -n 's|^ *VersionUrl *= *http://[^:/]*:\([0-9]*\)/.*|\1|p' "$settings")"
if port_busy "${port:-80}"; then
  die "port ${port:-80} is in use: is another demo (or something else) running there? Another port: TOVIRA_DEMO_PORT=18090 $0"
fi

# 2. The display: the user's, or an Xvfb of our own.
own_display=""
if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  say "using your display $DISPLAY"
else
  n=90
  while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
  export DISPLAY=":$n"
  start_group "$state/xvfb.log" Xvfb "$DISPLAY" -screen 0 1024x768x24 -nolisten tcp
  for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
  xdpyinfo >/dev/null 2>&1 || die "Xvfb did not start (see $state/xvfb.log)"
  own_display="$DISPLAY"
  # A window manager, as a desk has: title bars, and message boxes that take
  # the keyboard focus. openbox now and then ends at once on a display just
  # made ("Failed to open the display"): it is tried three times, as the
  # tests do, and the demo says so when it goes on without one.
  managed=""
  if command -v openbox >/dev/null; then
    for attempt in 1 2 3; do
      start_group "$state/xvfb.log" openbox --sm-disable
      wm="${groups[-1]}"
      for _ in $(seq 50); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && { managed=1; break; }
        kill -0 "$wm" 2>/dev/null || break
        sleep 0.1
      done
      [ -n "$managed" ] && break
      kill -TERM -- "-$wm" 2>/dev/null || true
      say "the window manager (openbox) did not start (try $attempt of 3; see .run/demo/xvfb.log)"
    done
  fi
  if [ -z "$managed" ]; then
    say "warning: running without a window manager: the windows have no title bars, and a message box"
    say "  does not take the keyboard focus (click it, or: DISPLAY=$DISPLAY xdotool key Return)"
  fi
fi

# 3. The back office: database, configuration service, browser bridge.
source "$root/demo/database.sh"
demo_db_start "$state/pg"
say "demo database on 127.0.0.1:$DEMO_DB_PORT (data in .run/demo/pg)"
# The published folder: a build's folder from scripts/ship.sh --publish-url
# and then its surum.txt, copied in while the demo runs.
mkdir -p "$state/yayin"
start_group "$state/backoffice.log" "$python" "$root/demo/backoffice.py" --settings "$settings" \
  --scramble "$scramble" --connection-text-file "$DEMO_DB_DIR/connection-text" --publish "$state/yayin" \
  -- -h "$DEMO_DB_SOCKET" -p "$DEMO_DB_PORT" -U "$DEMO_DB_ADMIN" -d "$DEMO_DB_NAME"
for _ in $(seq 50); do port_busy "$port" && break; sleep 0.1; done
port_busy "$port" || { cat "$state/backoffice.log" >&2; die "the configuration service did not start"; }
say "configuration service on 127.0.0.1:$port; updates published from .run/demo/yayin;"
say "  the roll-out page: http://127.0.0.1:$port/Yonetim/Dagitim"

spool="$state/spool"
rm -f "$state/portal-opened"
start_group - "$python" "$root/demo/browser_bridge.py" --profile "$state/browser" "$spool" "$state/portal-opened"

# 4. The Wine prefix with the browser stand-ins and the launcher.
export WINEPREFIX="$state/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  say "creating the demo's Wine prefix in .run/demo/prefix (about 15 s and 1.3 GB of disk, once)"
  wineboot -i >"$state/wine.log" 2>&1 || die "wineboot failed (see $state/wine.log)"
fi
wineserver -p >/dev/null 2>&1 || true
drive_c="$WINEPREFIX/drive_c"
spool_windows="Z:$(printf '%s' "$spool" | tr '/' '\\')"
for target in "Program Files/Google/Chrome/Application/chrome.exe" "Program Files/Mozilla Firefox/Firefox.exe"; do
  mkdir -p "$drive_c/$(dirname "$target")"
  cp "$standin" "$drive_c/$target"
  printf '%s\n' "$spool_windows" >"$drive_c/$(dirname "$target")/spool.txt"
done
mkdir -p "$drive_c/Apps/Launcher"
cp "$exe" "$drive_c/Apps/Launcher/ToviraB2b.exe"

if [ -n "$own_display" ]; then
  shot="$state/screen.png"
  start_group /dev/null bash -c 'while :; do import -display "$1" -window root "png:$2.tmp" 2>/dev/null && mv -f "$2.tmp" "$2"; sleep 2; done' _ "$DISPLAY" "$shot"
  say "no display here: the launcher runs on the demo's own Xvfb display $DISPLAY"
  say "  watch it: $shot is refreshed every 2 seconds"
  say "  type into it, e.g.: DISPLAY=$DISPLAY xdotool type demo; DISPLAY=$DISPLAY xdotool key Return"
fi

say "starting the launcher; demo users: demo/demo123, gülşen/Şeker.2016, pasif/pasif123 (see README)"
setsid wine 'C:\Apps\Launcher\ToviraB2b.exe' >>"$state/wine.log" 2>&1 </dev/null &
launcher=$!
groups+=("$launcher")
wait "$launcher" || true

# After a sign-in the launcher ends as soon as it has started a browser
# stand-in: wait (up to 10 s) until the stand-ins of this prefix have ended
# and the bridge has taken every request they wrote.
standins_running() {
  local pid
  for pid in $(pgrep -f 'chrome\.exe|Firefox\.exe' || true); do
    { tr '\0' '\n' <"/proc/$pid/environ"; } 2>/dev/null | grep -qxF "WINEPREFIX=$WINEPREFIX" && return 0
  done
  return 1
}
for _ in $(seq 100); do
  if ! standins_running && ! compgen -G "$spool/*.json" >/dev/null; then break; fi
  sleep 0.1
done

# The launcher ends when it opens the portal: the page comes from the back
# office, so that keeps running until the user is done with it.
if [ -e "$state/portal-opened" ]; then
  say "the launcher opened the portal and ended; the back office keeps serving the page"
  say "press Ctrl-C to stop the demo"
  # A background sleep: the traps run at once, not after the sleep ends.
  while :; do
    setsid sleep 3600 &
    groups+=("$!")
    wait "$!" || true
  done
fi
say "the launcher was closed"
