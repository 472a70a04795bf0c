#!/usr/bin/env bash
# Turns a linked program into the one that ships, in place: its debug information and symbols
# move to <debug folder>/<name>.debug (linked by name, for the maker's crash analysis), the stripped
# program is kept unsigned in <unsigned folder>, and the program is signed with Authenticode
# (SHA-256) from that copy.
#   tools/ship-program.sh <objcopy> <program> <debug folder> <unsigned folder> \
#       <PKCS#12 file> <its password file> <signing time file> [timestamp server]
# The signing time is the one in the file (tools/signing-time.sh); a timestamp server's time
# wins when one is named.
set -euo pipefail

objcopy=$1 program=$2 debug_folder=$3 unsigned_folder=$4 pkcs12=$5 password=$6 time_file=$7 server=${8:-}
name=$(basename "$program")
mkdir -p "$debug_folder" "$unsigned_folder"

# objcopy stamps the PE headers with the time of the copy; the linker wrote none.
SOURCE_DATE_EPOCH=0 "$objcopy" --only-keep-debug "$program" "$debug_folder/$name.debug"
SOURCE_DATE_EPOCH=0 "$objcopy" --strip-all --add-gnu-debuglink="$debug_folder/$name.debug" \
  "$program" "$unsigned_folder/$name"

signing=(-pkcs12 "$pkcs12" -readpass "$password" -h sha256 -n "$(basename "$name" .exe)")
if [ -n "$server" ]; then
  signing+=(-ts "$server")
else
  signing+=(-time "$(cat "$time_file")")
fi
log=$(mktemp)
trap 'rm -f "$log" "$program.signing"' EXIT
osslsigncode sign "${signing[@]}" -in "$unsigned_folder/$name" -out "$program.signing" >"$log" 2>&1 ||
  { cat "$log" >&2; echo "ship-program: signing $name failed" >&2; exit 1; }
chmod --reference="$unsigned_folder/$name" "$program.signing"
mv -f "$program.signing" "$program"
