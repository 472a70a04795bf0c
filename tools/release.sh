#!/usr/bin/env bash
# The release command: builds the installer of the maker's files from a clean copy of the
# current commit, signs it, checks it and writes it with its SHA256SUMS into one folder.
#   tools/release.sh <output folder> <manifest>...
# The manifests name the product's files (tools/packer/pack_payload.py says how). The signing
# certificate comes from CV_SIGNING_PKCS12 and CV_SIGNING_PASSWORD_FILE, a timestamp server
# from CV_SIGNING_TIMESTAMP_URL; without a certificate the build signs with a throw-away
# authority of its own. Prints one line per step with its time, then what was released; the
# steps' own output goes to build/release/release.log.
set -euo pipefail

if [ $# -lt 2 ]; then
  sed -n '2,/^set/{/^set/d;s/^# \{0,1\}//;p}' "$0" >&2
  exit 2
fi
output=$(realpath -m "$1")
manifests=()
for manifest in "${@:2}"; do
  [ -f "$manifest" ] || { echo "release: no manifest $manifest" >&2; exit 2; }
  manifests+=("$(realpath "$manifest")")
done
cd "$(dirname "$0")/.."
here=$PWD
release=$here/build/release
log=$release/release.log
source=$release/source

step() { # label, command...
  local start=$SECONDS
  if ! "${@:2}" >>"$log" 2>&1; then
    tail -n 20 "$log" >&2
    echo "release: $1 failed; the whole log is $log" >&2
    exit 1
  fi
  echo "release: $1 in $((SECONDS - start)) s"
}

total=$SECONDS
rm -rf "$release"
mkdir -p "$source"
: >"$log"
commit=$(git rev-parse HEAD)
[ -z "$(git status --porcelain --untracked-files=no)" ] ||
  echo "release: the work tree has changes that are not committed; the release is built from commit ${commit:0:12} without them"
# The signing time is the commit's: one commit and one key give one file.
export SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
step "machine set-up" tools/setup-machine.sh
step "sources of commit ${commit:0:12}" bash -c "git archive --format=tar HEAD | tar -xf - -C '$source'"
deps=$(tools/build-deps.sh i686-w64-mingw32 2>>"$log") || { echo "release: dependencies failed; the log is $log" >&2; exit 1; }
payload_list=$(IFS=';'; echo "${manifests[*]}")
step "configuration" env -C "$source" CV_DEPS_PREFIX="$deps" \
  cmake --preset default "-DCV_PAYLOAD_MANIFESTS=$payload_list"
step "build, packing and signing" cmake --build "$source/build/default" --target installer
built=$source/build/default
installer=$(basename "$(tools/installer-file.sh "$built")")
# The maker's certificate verifies against the system's authorities, a test signer against its own.
authority=()
[ -n "${CV_SIGNING_PKCS12:-}" ] || authority=("$built/signing/test-ca.pem")
step "signature check" python3 "$source/tests/shipped/check_signatures.py" "$built/app/$installer" \
  "$built/payload/payload.bin" "${authority[@]}"
step "shipped-installer check" python3 "$source/tests/shipped/check_installer.py" "$built/app/$installer" \
  "$built/payload/payload.bin" "$built/identity/release_identity.h" "${manifests[@]}"

mkdir -p "$output"
rm -f "$output/$installer" "$output/SHA256SUMS"
cp "$built/app/$installer" "$output/"
(cd "$output" && sha256sum "$installer" >SHA256SUMS)
python3 "$source/tools/release_summary.py" "$output/$installer" "$built/payload/payload.bin" "${authority[@]}"
echo "release: debug information in $built/debug"
echo "release: $output/$installer and $output/SHA256SUMS in $((SECONDS - total)) s"
