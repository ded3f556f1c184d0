#!/usr/bin/env bash
# The window's harvest under wine builds an installer: app_tests.exe harvests a tree on
# the prefix's C: drive (a folder with blanks, one with "&", one with a non-ASCII name)
# with the shipped tallow.exe through the real window, and keeps the project folder; wixl
# builds from the fragments and the summary's references an installer whose file list is
# exactly the tree.
#   window_harvest_wixl.sh APP_TESTS_EXE    (WINEPREFIX set, a display for wine)
set -euo pipefail
tests=$(realpath "$1")
: "${WINEPREFIX:?the wine prefix}"
fail() { echo "window_harvest_wixl: $*" >&2; exit 1; }
source "$(dirname "$0")/wixl_lib.sh"

work=$(mktemp -d "$WINEPREFIX/drive_c/quarnel-window-XXXXXX")
trap 'rm -rf "$work"' EXIT
project="$work/Wix Project"
mkdir -p "$project"
QUARNEL_WINDOW_PROJECT="C:\\$(basename "$work")\\Wix Project" WINEDEBUG=-all \
  wine "$tests" --gtest_filter='WindowsWindowTest.HarvestWithTheShippedTallow*' >"$work/run.txt" 2>&1 ||
  fail "the window's harvest failed: $(tail -30 "$work/run.txt")"
[ -s "$project/refs.txt" ] || fail "no references kept: $(tail -30 "$work/run.txt")"

refs=$(tr -d '\r' < "$project/refs.txt")
wixl_product "$refs" >"$project/Product.wxs"
# wixl reads the relative sources with "/" for "\" (byte by byte: the fragments are windows-1252).
linux=()
while IFS= read -r fragment; do
  fragment=${fragment%$'\r'}
  [ -f "$project/$fragment" ] || fail "no $fragment"
  wixl_sources "$project/$fragment" "$project/linux-$fragment"
  linux+=("linux-$fragment")
done < "$project/fragments.txt"
[ ${#linux[@]} -eq 3 ] || fail "${#linux[@]} fragments, not 3"
expected=$(wixl_installed_files "$project/Src")
wixl_check_installer "$project" "$expected" "${linux[@]}"
echo "window_harvest_wixl: 1 passed, 0 failed"
