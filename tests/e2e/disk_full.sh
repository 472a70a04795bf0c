#!/usr/bin/env bash
# Runs the disk-full test with a small filesystem mounted as drive T: of a Wine prefix of its
# own; unmounts it and removes the prefix afterwards, whatever happened.
# Usage: disk_full.sh WINE_RUN PROGRAM [ARGUMENTS...]   (CV_WINE_ROOT set by ctest)
set -euo pipefail
wine_run=$1
shift
root=${CV_WINE_ROOT:?CV_WINE_ROOT names the folder of the test prefixes}
skip=77

if [ "$(id -u)" -ne 0 ]; then
  echo "SKIPPED: mounting the small filesystem needs root; the disk-full installation is not tested"
  exit $skip
fi

name=diskfull.$$
prefix=$root/$name
mount_point=$(mktemp -d /tmp/cv-small-drive.XXXXXX)
cleanup() {
  WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
  umount "$mount_point" 2>/dev/null || true
  rmdir "$mount_point" 2>/dev/null || true
  rm -rf "$prefix"
}
trap cleanup EXIT

# Room for the programs and their log (about 2.1 MB), not for the update's 4 MiB file.
if ! mount -t tmpfs -o size=3m cv_small_drive "$mount_point"; then
  echo "SKIPPED: a tmpfs cannot be mounted here; the disk-full installation is not tested"
  exit $skip
fi

# The prefix is made (and the template booted) by the usual runner, then the drive mapped.
CV_PREFIX=$name "$wine_run" cmd /c exit 0 >/dev/null 2>&1
WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
WINEPREFIX=$prefix wineserver -w 2>/dev/null || true
ln -s "$mount_point" "$prefix/dosdevices/t:"
CV_SMALL_DRIVE=T: CV_PREFIX=$name "$wine_run" "$@"
