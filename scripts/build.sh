#!/usr/bin/env bash
# Configures and builds one build folder: build.sh normal|sanitize|windows
# windows: the programs and tests that need no Qt, cross-built with mingw-w64 for 64-bit
# Windows; its tests run under wine, in a wine prefix of the build folder's own (made here,
# before the build runs the test programs to list their tests).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
kind=${1:-normal}
dir="$root/build/$kind"
jobs=$(nproc)
case "$kind" in
  normal)
    args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++) ;;
  sanitize)
    args=(-DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
          -DQUARNEL_SANITIZE=ON -DQUARNEL_FUZZ=ON) ;;
  windows)
    args=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake"
          -DQUARNEL_GUI=OFF -DQUARNEL_HOST_BIN="$root/build/normal/bin")
    if [ ! -d "$dir/wine" ]; then
      mkdir -p "$dir"
      export WINEPREFIX="$dir/wine" WINEDEBUG=-all
      wineboot -i >/dev/null 2>&1
      # As on Windows, a name beginning with "." is no hidden file (wine hides them by default).
      wine reg add 'HKCU\Software\Wine' /v ShowDotFiles /d Y /f >/dev/null 2>&1
      wineserver -w
    fi ;;
  *) echo "build.sh: unknown build '$kind'" >&2; exit 2 ;;
esac
if [ ! -f "$dir/build.ninja" ]; then
  cmake -S "$root" -B "$dir" -G Ninja "${args[@]}" >/dev/null
fi
cmake --build "$dir" -j "$jobs"
