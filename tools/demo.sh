#!/usr/bin/env bash
# The demo command: builds the installer and runs its wizard under Wine in a prefix of its own
# (build/<mode>/wine/demo). With a display the wizard is yours to click through. Without one
# the demo drives a quick installation through the wizard in a virtual display and saves a
# picture of every page it passes in build/<mode>/demo-pages.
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
echo "demo: no display; a quick installation through the wizard of $installer"
if tools/wine-run.sh "$build/tests/wizard/wizard_demo.exe" "Z:${pages//\//\\}"; then
  status=installed
else
  status=failed
fi
echo "demo: $status; pictures of the pages passed are in $pages:"
ls -1 "$pages"
echo "demo: the machine is in $CV_WINE_ROOT/demo (drive_c, registry)"
