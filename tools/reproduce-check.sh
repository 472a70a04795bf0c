#!/usr/bin/env bash
# Proves that the shipped programs are reproducible: builds the installer a second time, from a
# copy of the tree in another folder (build/reproduce), signed with the key of the first build
# (build/default), and compares the unsigned and signed installers and uninstallers and the
# payload byte for byte. Prints one line with the outcome and the time it took.
set -euo pipefail
cd "$(dirname "$0")/.."

start=$SECONDS
first=$PWD/build/default
second=$PWD/build/reproduce
log=$PWD/build/reproduce.log
rm -rf "$second"
mkdir -p "$second/source"
git ls-files -z --cached --others --exclude-standard | tar --null -T - -cf - | tar -xf - -C "$second/source"

cache() { sed -n "s/^$1:[A-Z]*=//p" "$first/CMakeCache.txt"; }
pkcs12=$(cache CV_SIGNING_PKCS12) password=$(cache CV_SIGNING_PASSWORD_FILE)
if [ -z "$pkcs12" ]; then
  pkcs12=$first/signing/test-signer.p12 password=$first/signing/test-signer.password
fi
# The copy has no history: it signs at the time the first build took from the commit.
export SOURCE_DATE_EPOCH=$(cat "$first/signing/time")
if ! (cd "$second/source" &&
      CV_DEPS_PREFIX=$(cache CV_DEPS_PREFIX) CV_SIGNING_PKCS12=$pkcs12 CV_SIGNING_PASSWORD_FILE=$password \
        CV_SIGNING_TIMESTAMP_URL= cmake --preset default &&
      cmake --build --preset default --target installer) >"$log" 2>&1; then
  tail -n 20 "$log" >&2
  echo "reproduce: the second build failed; its log is $log" >&2
  exit 1
fi

installer=$(basename "$(tools/installer-file.sh "$first")")
differ=()
for file in "app/unsigned/$installer" "app/$installer" demo/product/unsigned/Uninstall.exe \
            demo/product/Uninstall.exe demo/payload.bin; do
  cmp -s "$first/$file" "$second/source/build/default/$file" || differ+=("$file")
done
if [ ${#differ[@]} -ne 0 ]; then
  echo "reproduce: a second build in $second differs from build/default in: ${differ[*]}" >&2
  exit 1
fi
rm -rf "$second"
echo "reproduce: a second build in another folder gives the same installer, uninstaller and payload," \
     "unsigned and signed, in $((SECONDS - start)) s"
