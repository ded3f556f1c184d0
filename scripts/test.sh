#!/usr/bin/env bash
# Builds everything twice (plain, and under AddressSanitizer + UBSan with the fuzz
# targets) and runs every test in both; then builds the programs that need no Qt for
# Windows (mingw-w64) and runs their tests under wine. Exits non-zero if anything fails.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh" || exit 1
"$root/scripts/build.sh" normal || exit 1
"$root/scripts/build.sh" sanitize || exit 1
"$root/scripts/build.sh" windows || exit 1

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0"
jobs=$(nproc)
status=0
"$root/scripts/check_includes.sh" || status=1
"$root/scripts/check_sources.sh" || status=1
"$root/scripts/check_paths.sh" || status=1
echo "== tests (plain build)"
ctest --test-dir "$root/build/normal" --output-on-failure -j "$jobs" --timeout 600 || status=1
echo "== tests (AddressSanitizer + UndefinedBehaviorSanitizer, fuzz targets)"
ctest --test-dir "$root/build/sanitize" --output-on-failure -j "$jobs" --timeout 900 || status=1
echo "== tests (Windows programs under wine, their windows on a virtual display)"
# The window tests open windows, which wine shows on an X display: one Xvfb for the run.
export WINEPREFIX="$root/build/windows/wine" WINEDEBUG=-all
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  wineserver -p  # one server for the whole run, not one per test program
  trap "wineserver -k" EXIT
  # The services of wine start with the first program; started here, they keep the output
  # of no test open.
  wine cmd /c exit </dev/null >/dev/null 2>&1
  # A test program that wine fails to start under load ends at once with no output: such a
  # failure gets one more run.
  ctest --test-dir "$1" --output-on-failure -j "$2" --timeout 300 --repeat until-pass:2
' wine-tests "$root/build/windows" "$jobs" || status=1
exit $status
