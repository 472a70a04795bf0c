#!/usr/bin/env bash
# Writes the signing time of a build into a file, touching the file only when the time changed:
# SOURCE_DATE_EPOCH, else the time of the source's last commit, so that one commit signed with
# one key gives one file, and a new commit signs again.
#   tools/signing-time.sh <file>
set -euo pipefail
time=${SOURCE_DATE_EPOCH:-$(git -C "$(dirname "$0")/.." log -1 --format=%ct 2>/dev/null || echo 0)}
[ "$(cat "$1" 2>/dev/null)" = "$time" ] || echo "$time" >"$1"
