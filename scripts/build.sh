#!/usr/bin/env bash
# Configures and builds one build folder by its preset: build.sh normal|sanitize|windows
# windows: the programs and tests that need no Qt, cross-built with mingw-w64 for 64-bit
# Windows; its tests run under wine, in a wine prefix of the build folder's own (made here,
# before the build runs the test programs to list their tests).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
kind=${1:-normal}
dir="$root/build/$kind"
jobs=$(nproc)
case "$kind" in
  normal | sanitize) ;;
  windows)
    if [ ! -d "$dir/wine" ]; then
      mkdir -p "$dir"
      export WINEPREFIX="$dir/wine" WINEDEBUG=-all
      wineboot -i >/dev/null 2>&1
      # As on Windows, a name beginning with "." is no hidden file (wine hides them by default).
      wine reg add 'HKCU\Software\Wine' /v ShowDotFiles /d Y /f >/dev/null 2>&1
      wineserver -w
    fi
    # The window tests' windows stand on the display without a window manager: unmanaged,
    # so that wine waits for none (it would wait 2 s for each window it hides).
    if ! grep -q '"Managed"="N"' "$dir/wine/user.reg" 2>/dev/null; then
      WINEPREFIX="$dir/wine" WINEDEBUG=-all wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
      WINEPREFIX="$dir/wine" wineserver -w
    fi
    # The prefix's C: drive as the UNC path \\localhost\C$ too, for the tests of UNC paths.
    mkdir -p "$dir/wine/dosdevices/unc/localhost"
    ln -sfn ../../c: "$dir/wine/dosdevices/unc/localhost/C\$" ;;
  *) echo "build.sh: unknown build '$kind' (see CMakePresets.json)" >&2; exit 2 ;;
esac
# The settings of each build are its preset in CMakePresets.json.
(cd "$root" && cmake --preset "$kind" >/dev/null)
cmake --build "$dir" -j "$jobs"
