#!/usr/bin/env bash
# Cross-builds the synthesis core and its tests for aarch64 with the
# project's own build, core only (TIMBROLA_CORE_ONLY), runs the vector-path
# and built-in tests under qemu-user, and compares the digests of the
# rendered bytes there, on both paths, with this machine's.
# Usage: same-bytes-as-here.sh SOURCE_DIR BUILD_DIR NATIVE_DIGEST_PROGRAM
# Exits 77 (skipped) when the cross tools are not installed.
set -euo pipefail
source_dir=$1 build_dir=$2 native_digest=$3

for tool in aarch64-linux-gnu-g++ qemu-aarch64; do
  if ! command -v "$tool" >/dev/null; then
    echo "$tool is not installed (scripts/ensure-packages installs it)"
    exit 77
  fi
done
if [ ! -e /usr/lib/aarch64-linux-gnu/libsleef.so ] || [ ! -e /usr/lib/aarch64-linux-gnu/libgtest.a ]; then
  echo "the arm64 libsleef-dev and libgtest-dev are not installed (scripts/ensure-packages installs them)"
  exit 77
fi

# A folder configured from another source, as by an older layout of this
# build, is made anew: CMake refuses to reuse it.
if [ -f "$build_dir/CMakeCache.txt" ] &&
  ! grep -qxF "CMAKE_HOME_DIRECTORY:INTERNAL=$source_dir" "$build_dir/CMakeCache.txt"; then
  rm -rf "$build_dir"
fi
cmake -S "$source_dir" -B "$build_dir" -DTIMBROLA_CORE_ONLY=ON \
  -DCMAKE_TOOLCHAIN_FILE="$source_dir/cmake/aarch64-linux-gnu.cmake" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build_dir" -j 4 --target render_tests render_digest >/dev/null

run() { qemu-aarch64 -L /usr/aarch64-linux-gnu "$@"; }
# Every order against the plain renderer and the long generated run are left
# to this machine: the digests below show aarch64's bytes are the same.
run "$build_dir/tests/render/render_tests" --gtest_brief=1 \
  --gtest_filter='VectorPath.*:BuiltInRender.*:BuiltInMargin.*:RenderInstrumentWithPhases.SumsEachSampleInPartialOrder:-VectorPath.MatchesTheExactPathOnGeneratedTablesRenderedAsOneRun:BuiltInRender.EveryOrder*'

here=$("$native_digest")
there=$(run "$build_dir/tests/render/render_digest")
echo "x86-64:"; echo "$here"
echo "aarch64:"; echo "$there"
[ "$(echo "$there" | wc -l)" -eq 2 ] || { echo "aarch64 ran no vector path"; exit 1; }
digests=$(printf '%s\n%s\n' "$here" "$there" | awk '{print $2}' | sort -u)
[ "$(echo "$digests" | wc -l)" -eq 1 ] || { echo "the bytes differ between paths or machines"; exit 1; }
echo "the same bytes on every path of both"
