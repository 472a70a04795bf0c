#!/usr/bin/env bash
# Installs what is missing, builds the dependencies once, then configures and builds the trees
# of this machine's mode (tools/wine-arch.sh): the 32-bit mode builds everything in
# build/default; the 64-bit mode builds the shipped 32-bit installer in build/default and
# everything in build/win64. Arguments go to cmake --build (e.g. -j2). Prints each step's time.
set -euo pipefail
cd "$(dirname "$0")/.."

timed() { # label, command...
  local start=$SECONDS
  "${@:2}"
  echo "build: $1 in $((SECONDS - start)) s" >&2
}

# preset, triplet of its dependencies, then cmake --build's arguments
build_tree() {
  local prefix
  prefix=$(timed "dependencies for $2" tools/build-deps.sh "$2")
  CV_DEPS_PREFIX=$prefix cmake --preset "$1" >/dev/null
  timed "tree $1${3:+ (${*:3})}" cmake --build --preset "$1" "${@:3}"
}

timed "machine set-up" tools/setup-machine.sh
. tools/wine-arch.sh
if [ "$CV_WINE_ARCH" = win32 ]; then
  build_tree default i686-w64-mingw32 "$@"
else
  build_tree default i686-w64-mingw32 --target installer "$@"
  build_tree win64 x86_64-w64-mingw32 "$@"
fi
