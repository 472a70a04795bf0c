#!/usr/bin/env bash
# The demo command: builds the installer and runs its wizard under Wine in a prefix of its own
# (build/<mode>/wine/demo). With a display the wizard is yours to click through. Without one
# the demo lives the product's whole life cycle in a virtual display, on a new machine: a quick
# installation through the wizard, some work of the user's, the installed uninstaller answered
# as a user answers it, then what the machine holds that it did not hold before, and why. A
# picture of every window it passes is saved in build/<mode>/demo-pages.
set -euo pipefail
cd "$(dirname "$0")/.."

tools/setup-machine.sh
. tools/wine-arch.sh
echo "demo: $cv_arch_reason"
tools/build.sh
build=$PWD/build/$cv_preset
installer=$(tools/installer-file.sh "$build")
export CV_WINE_ROOT=$build/wine CV_PREFIX=demo

if [ -n "${DISPLAY:-}" ]; then
  # On a real desktop the window manager decorates the installer's windows.
  tools/wine-run.sh reg delete 'HKCU\Software\Wine\X11 Driver' /v Managed /f >/dev/null 2>&1 || true
  echo "demo: the wizard of $installer"
  tools/wine-run.sh "$installer" || true
  echo "demo: the machine is in $CV_WINE_ROOT/demo (drive_c, registry)"
  exit 0
fi

DISPLAY=$(tools/start-display.sh)
export DISPLAY
trap 'WINEPREFIX=$CV_WINE_ROOT/demo wineserver -w; tools/stop-display.sh "$DISPLAY"' EXIT
pages=$build/demo-pages
rm -rf "$pages"
mkdir -p "$pages"
# A machine that never saw the product: whatever is there afterwards, the life cycle left.
WINEPREFIX=$CV_WINE_ROOT/demo wineserver -k 2>/dev/null || true
rm -rf "$CV_WINE_ROOT/demo"
echo "demo: no display; the life cycle of the product of $installer on a new machine"
started=$SECONDS
if tools/wine-run.sh "$build/tests/wizard/wizard_demo.exe" "Z:${pages//\//\\}"; then
  status="went as it should"
else
  status="did not go as it should"
fi
echo "demo: the life cycle $status, in $((SECONDS - started)) s; pictures of the windows passed are in $pages:"
ls -1 "$pages"
echo "demo: the machine is in $CV_WINE_ROOT/demo (drive_c, registry)"
[ "$status" = "went as it should" ]
