#!/usr/bin/env bash
# The test command: chooses the mode this machine runs (tools/wine-arch.sh; CV_WINE_ARCH=win32
# or win64 forces one), builds, builds the shipped installer a second time in another folder and
# compares (tools/reproduce-check.sh; CV_REPRODUCE=0 leaves that out), then runs every test
# under Wine in a virtual display. Arguments go to ctest (e.g. -R pattern).
set -euo pipefail
cd "$(dirname "$0")/.."

start=$SECONDS
tools/setup-machine.sh
echo "test: machine set-up in $((SECONDS - start)) s"
. tools/wine-arch.sh
echo "test: $cv_arch_reason"
tools/build.sh
[ "${CV_REPRODUCE:-1}" = 0 ] || tools/reproduce-check.sh
build=build/$cv_preset
export CV_WINE_ROOT=$PWD/$build/wine

# One virtual display and one warm Wine server for the whole run.
display=$(tools/start-display.sh)
export DISPLAY=$display
trap 'tools/stop-display.sh "$DISPLAY"; WINEPREFIX=$CV_WINE_ROOT/prefix wineserver -k 2>/dev/null || true' EXIT
# A prefix that cannot be booted, or a Wine that runs no program in it, would fail every test.
# Its messages go to a file, not a pipe: the Wine services it starts inherit the handle and live
# on in the warm server, and a pipe held open would keep the first test's output from ever ending.
check_log=$(mktemp)
status=0
tools/wine-run.sh cmd /c exit 0 >/dev/null 2>"$check_log" || status=$?
failure=$(cat "$check_log")
rm -f "$check_log"
if [ "$status" -eq 125 ]; then
  echo "test: stopped: $(tail -n 1 <<<"$failure")" >&2
  exit 1
elif [ "$status" -ne 0 ]; then
  echo "test: stopped: Wine ran no program in the booted $CV_WINE_ARCH prefix $CV_WINE_ROOT/prefix" \
       "(tried: cmd /c exit 0, exit $status): $(tail -n 1 <<<"$failure")" >&2
  exit 1
fi
# A running server cannot be made persistent: the one that ran the check ends first, then a
# persistent one serves the run. A server that ends whenever no test uses it for a moment refuses
# the next test's connection while it shuts down ("cannot connect to it").
WINEPREFIX=$CV_WINE_ROOT/prefix wineserver -w
WINEPREFIX=$CV_WINE_ROOT/prefix wineserver -p
# Wine's services start with the first program and live on in that server with the handles they
# inherited: they start here, holding no pipe of ctest's open.
tools/wine-run.sh cmd /c exit 0 >/dev/null 2>&1 </dev/null || true

ctest --preset "$cv_preset" -j "$(nproc)" "$@"
