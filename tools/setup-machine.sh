#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need; does nothing when all are there.
# Runs itself through sudo when it has to install as another user. apt's output goes to a log
# that is shown only when something fails.
set -euo pipefail

packages=(g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix wine wine32:i386 wine64 xvfb xauth
          cmake ninja-build dpkg-dev googletest python3 x11-apps imagemagick clang libclang-rt-14-dev
          osslsigncode openssl git)
# Named after its first release, which other work trees still look for.
src_list=/etc/apt/sources.list.d/veltrano-bookworm-src.sources

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && [ -f "$src_list" ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "setup: missing packages (${missing[*]}); run $0 as root once" >&2; exit 1; }
  exec sudo "$0" "$@"
fi

log=${TMPDIR:-/tmp}/veltrano-setup.log
: >"$log"
show_failure() {
  [ "$1" -eq 0 ] && return
  tail -n 30 "$log" >&2
  echo "setup: failed (exit $1); the whole log is $log" >&2
}
trap 'show_failure $?' EXIT

# The deb-src entry of the source packages: the address, suite, components and key of the
# machine's own deb entry for its release, so that it follows whichever mirror the machine uses.
source_entry() {
  local codename uri suite entry components file n
  codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
  read -r uri suite entry < <(apt-get indextargets --format '$(TARGET_OF) $(CODENAME) $(REPO_URI) $(RELEASE) $(SOURCESENTRY)' |
    awk -v codename="$codename" '$1 == "deb" && $2 == codename { print $3, $4, $5; exit }') || true
  if [ -z "${uri:-}" ]; then
    echo "setup: no deb entry for $codename among the machine's apt sources" >&2
    return 1
  fi
  components=$(apt-get indextargets --format '$(TARGET_OF) $(RELEASE) $(SOURCESENTRY) $(COMPONENT)' |
    awk -v suite="$suite" -v entry="$entry" '$1 == "deb" && $2 == suite && $3 == entry { print $4 }' | sort -u | paste -sd' ')
  printf 'Types: deb-src\nURIs: %s\nSuites: %s\nComponents: %s\n' "$uri" "$suite" "$components"
  # apt refuses two entries of one address and suite with different keys.
  file=${entry%:*} n=${entry##*:}
  case $file in
    *.sources) awk -v n="$n" 'BEGIN { RS = "" } NR == n' "$file" |
                 awk '/^Signed-By:/ { on = 1; print; next } on && /^[ \t]/ { print; next } { on = 0 }' ;;
    *) sed -n "${n}s/.*signed-by=\([^] ]*\).*/Signed-By: \1/p" "$file" ;;
  esac
}

export DEBIAN_FRONTEND=noninteractive
dpkg --print-foreign-architectures | grep -qx i386 || dpkg --add-architecture i386
apt-get update -qq >>"$log" 2>&1
entry=$(source_entry)
if [ "$entry" != "$(cat "$src_list" 2>/dev/null)" ]; then
  printf '%s\n' "$entry" >"$src_list"
  apt-get update -qq >>"$log" 2>&1
fi
[ ${#missing[@]} -eq 0 ] || apt-get install -y -qq --no-install-recommends "${missing[@]}" >>"$log" 2>&1
# The posix thread model is the one the project builds with.
for triplet in i686-w64-mingw32 x86_64-w64-mingw32; do
  for tool in gcc g++; do
    update-alternatives --set "$triplet-$tool" "/usr/bin/$triplet-$tool-posix" >/dev/null 2>&1 || true
  done
done
