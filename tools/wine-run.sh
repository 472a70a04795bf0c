#!/usr/bin/env bash
# Runs a Windows program under Wine in the project's own prefix, never the user's.
#   CV_WINE_ROOT         folder of the prefixes (default: <build>/wine, set by CMake)
#   CV_FRESH_PREFIX=1    run in a fresh copy of the booted prefix, removed afterwards
#   CV_PREFIX=name       run in a lasting prefix of that name, copied from the booted one once
#   CV_OWN_DISPLAY=1     run on a virtual display of its own, with the prefix's server ended after
#   CV_WINE_ARCH         win32 or win64, the prefix's architecture (default: what this machine runs)
# Without a display, a virtual one is started for the run. A prefix that cannot be booted ends
# the script with exit code 125 and one line that says why.
set -euo pipefail

root=${CV_WINE_ROOT:?CV_WINE_ROOT names the folder of the test prefixes}
. "$(dirname "$0")/wine-arch.sh"
# Debian's wine command takes the 32-bit loader whenever it is installed: name the loader,
# and for 64-bit Wine also the one that starts the programs' own child processes.
wine=$cv_wine
[ "$CV_WINE_ARCH" = win32 ] || export WINELOADER=$cv_wine
export WINEARCH=$CV_WINE_ARCH WINEDEBUG=${WINEDEBUG:--all} \
  WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=};winemenubuilder.exe=d"
template=$root/prefix
# What a booted prefix is made of; a prefix booted by another version of this script is made
# again. 2: the user's folders are folders of the prefix, not links to the Unix home.
prefix_version=2

boot_template() {
  mkdir -p "$root"
  exec 9>"$root/.boot.lock"
  flock 9
  if [ "$(cat "$template/.booted" 2>/dev/null)" != "$prefix_version" ]; then
    WINEPREFIX=$template wineserver -k 2>/dev/null || true
    rm -rf "$template"
    local log=$root/boot.log
    if ! WINEPREFIX=$template "$wine" wineboot -i >"$log" 2>&1 || ! WINEPREFIX=$template wineserver -w ||
       [ ! -f "$template/system.reg" ]; then
      echo "wine-run: the $WINEARCH prefix $template cannot be booted (tried: WINEARCH=$WINEARCH $wine wineboot -i):" \
           "$(grep -v '^ *$' "$log" | tail -n 1 | sed 's/^.*: line [0-9]*: //')" >&2
      exit 125
    fi
    # Without a window manager, managed windows cost seconds each to close.
    WINEPREFIX=$template "$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
    WINEPREFIX=$template wineserver -w
    # Wine links the user's Desktop, Documents, Downloads, Music, Pictures, Videos and
    # Templates to the Unix home: what a test wrote there landed in the developer's home.
    # Windows has plain folders there, and so has every test machine.
    find "$template/drive_c/users" -type l -print0 | while IFS= read -r -d '' link; do
      rm "$link"
      mkdir "$link"
    done
    echo "$prefix_version" >"$template/.booted"
  fi
  flock -u 9
}

# A lasting prefix is a copy of the booted one, made again when that one was made again.
lasting_prefix() {
  if ! cmp -s "$template/.booted" "$1/.booted"; then
    WINEPREFIX=$1 wineserver -k 2>/dev/null || true
    rm -rf "$1"
    cp -a "$template" "$1"
  fi
}

if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi

boot_template
if [ "${CV_OWN_DISPLAY:-0}" = 1 ]; then
  # The X server's focus is one per display, whatever the prefix: a window that another test
  # program maps takes it, and Wine then deactivates this program's window.
  [ -n "${CV_PREFIX:-}" ] || { echo "wine-run: CV_OWN_DISPLAY needs CV_PREFIX" >&2; exit 2; }
  own_display=$("$(dirname "$0")/start-display.sh")
  end_own_display() {
    WINEPREFIX=$root/$CV_PREFIX wineserver -k 2>/dev/null || true
    "$(dirname "$0")/stop-display.sh" "$own_display"
  }
  trap end_own_display EXIT
  export DISPLAY=$own_display
  export WINEPREFIX=$root/$CV_PREFIX
  lasting_prefix "$WINEPREFIX"
  # The server of an earlier run may still serve the display that run had.
  wineserver -k 2>/dev/null || true
  "$wine" "$@"
  exit
fi
if [ "${CV_FRESH_PREFIX:-0}" = 1 ]; then
  prefix=$(mktemp -d "$root/fresh.XXXXXX")
  cleanup() { WINEPREFIX=$prefix wineserver -k 2>/dev/null || true; rm -rf "$prefix"; }
  trap cleanup EXIT
  cp -a "$template/." "$prefix/"
  export WINEPREFIX=$prefix
  "$wine" "$@"
elif [ -n "${CV_PREFIX:-}" ]; then
  export WINEPREFIX=$root/$CV_PREFIX
  lasting_prefix "$WINEPREFIX"
  exec "$wine" "$@"
else
  export WINEPREFIX=$template
  exec "$wine" "$@"
fi
