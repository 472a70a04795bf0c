# Sourced by the build, test, demo and Wine scripts: which of the two builds this machine runs.
# Where Wine's 32-bit loader starts, win32: the 32-bit build in a 32-bit prefix; where it does
# not (a kernel without 32-bit programs), win64: the 64-bit build in a 64-bit prefix.
# CV_WINE_ARCH=win32 or win64 forces one. Sets and exports CV_WINE_ARCH, and sets cv_preset
# (the build's preset and folder), cv_wine (Wine's loader of that architecture) and
# cv_arch_reason (which mode and why, in one line).
cv_wine32=/usr/lib/wine/wine
case ${CV_WINE_ARCH:-} in
  win32 | win64) cv_arch_reason="forced by CV_WINE_ARCH=$CV_WINE_ARCH" ;;
  "")
    if cv_probe=$("$cv_wine32" --version 2>&1); then
      CV_WINE_ARCH=win32 cv_arch_reason="Wine's 32-bit loader starts here ($cv_probe)"
    else
      CV_WINE_ARCH=win64 cv_arch_reason="Wine's 32-bit loader does not start here ($cv_wine32: ${cv_probe##*: })"
    fi ;;
  *)
    echo "CV_WINE_ARCH is '$CV_WINE_ARCH'; it takes win32 or win64" >&2
    exit 2 ;;
esac
export CV_WINE_ARCH
if [ "$CV_WINE_ARCH" = win32 ]; then
  cv_preset=default cv_wine=$cv_wine32
  cv_arch_reason="32-bit mode, the 32-bit build (build/default) in a win32 prefix: $cv_arch_reason"
else
  cv_preset=win64 cv_wine=/usr/lib/wine/wine64
  cv_arch_reason="64-bit mode, the 64-bit build (build/win64) in a win64 prefix: $cv_arch_reason"
fi
