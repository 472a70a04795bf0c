#!/usr/bin/env bash
# Builds libbz2 and the Boost libraries for one target from Debian's source packages, once,
# and prints their prefix. Their own output goes to build-<triplet>.log in the cache folder,
# named in the one line that reports a failure.
#   tools/build-deps.sh [i686-w64-mingw32 | x86_64-w64-mingw32]     (default: the 32-bit one)
# Sources are shared; each target's build and installed prefix lie beside the other's in the
# cache folder, outside the work tree.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
triplet=${1:-i686-w64-mingw32}
[ -f "$here/cmake/$triplet.cmake" ] || { echo "build-deps: no toolchain file for $triplet" >&2; exit 2; }
cache=${VELTRANO_DEPS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/veltrano-deps}
prefix=$cache/$triplet
stamp=$prefix/.complete-2
[ -f "$stamp" ] && { echo "$prefix"; exit 0; }

# Work trees share the cache: one build at a time, and the sources are unpacked once.
mkdir -p "$cache/src" "$prefix/include" "$prefix/lib"
exec 8>"$cache/.build.lock"
flock 8
[ -f "$stamp" ] && { echo "$prefix"; exit 0; }
cd "$cache/src"
log=$cache/build-$triplet.log
exec 9>&1 7>&2 >"$log" 2>&1
trap 'status=$?; [ $status -eq 0 ] || echo "build-deps: failed (exit $status); the log is $log" >&7' EXIT

fetch() { # package, pattern of its unpacked folder
  local dir
  dir=$(ls -d $2 2>/dev/null | head -n1 || true)
  if [ -z "$dir" ]; then
    ls "$1"_*.dsc >/dev/null 2>&1 || apt-get source --download-only "$1" >&2
    dpkg-source --no-check -x "$(ls "$1"_*.dsc | head -n1)" >&2
    dir=$(ls -d $2 | head -n1)
  fi
  echo "$cache/src/$dir"
}

bz=$(fetch bzip2 'bzip2-1.*/')
boost=$(fetch boost1.81 'boost1.81-1.*/')

# libbz2: the library's seven sources.
build=$cache/build/$triplet
mkdir -p "$build/bzip2"
for f in blocksort huffman crctable randtable compress decompress bzlib; do
  "$triplet-gcc-posix" -O2 -D_FILE_OFFSET_BITS=64 -c "$bz/$f.c" -o "$build/bzip2/$f.o"
done
rm -f "$prefix/lib/libbz2.a"
"$triplet-ar" rcs "$prefix/lib/libbz2.a" "$build/bzip2"/*.o
cp "$bz/bzlib.h" "$prefix/include/"

# Boost through its CMake superproject, static, only what the installer uses.
cmake -S "$boost" -B "$build/boost" -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$here/cmake/$triplet.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DBUILD_SHARED_LIBS=OFF -DBUILD_TESTING=OFF \
  -DBOOST_INCLUDE_LIBRARIES="filesystem;iostreams;format;uuid;algorithm" \
  -DBOOST_IOSTREAMS_ENABLE_BZIP2=ON -DBOOST_IOSTREAMS_ENABLE_ZLIB=OFF \
  -DBOOST_IOSTREAMS_ENABLE_LZMA=OFF -DBOOST_IOSTREAMS_ENABLE_ZSTD=OFF \
  -DBZIP2_INCLUDE_DIR="$prefix/include" -DBZIP2_LIBRARIES="$prefix/lib/libbz2.a" \
  -DBZIP2_LIBRARY="$prefix/lib/libbz2.a" -DCMAKE_FIND_ROOT_PATH="$prefix;/usr/$triplet" >&2
cmake --build "$build/boost" >&2
cmake --install "$build/boost" >&2

touch "$stamp"
echo "$prefix" >&9
