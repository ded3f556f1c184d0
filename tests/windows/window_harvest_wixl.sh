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

work=$(mktemp -d "$WINEPREFIX/drive_c/quarnel-window-XXXXXX")
trap 'rm -rf "$work"' EXIT
project="$work/Wix Project"
mkdir -p "$project"
QUARNEL_WINDOW_PROJECT="C:\\$(basename "$work")\\Wix Project" WINEDEBUG=-all \
  wine "$tests" --gtest_filter='WindowsWindowTest.HarvestWithTheShippedTallow*' >"$work/run.txt" 2>&1 ||
  fail "the window's harvest failed: $(tail -30 "$work/run.txt")"
[ -s "$project/refs.txt" ] || fail "no references kept: $(tail -30 "$work/run.txt")"

refs=$(tr -d '\r' < "$project/refs.txt")
cat > "$project/Product.wxs" <<WXS
<?xml version="1.0" encoding="windows-1252"?>
<Wix xmlns="http://schemas.microsoft.com/wix/2006/wi">
  <Product Id="*" Name="Test" Language="1033" Version="1.0.0.0" Manufacturer="Quarnel tests"
           UpgradeCode="{0C7E5D1A-52B4-4F55-8E0B-6A4F1D2C9B31}">
    <Package InstallerVersion="200" Compressed="yes" />
    <Media Id="1" Cabinet="product.cab" EmbedCab="yes" />
    <Directory Id="TARGETDIR" Name="SourceDir">
      <Directory Id="ProgramFilesFolder">
        <Directory Id="INSTALLDIR" Name="Test" />
      </Directory>
    </Directory>
    <Feature Id="Main" Level="1">
$refs
    </Feature>
  </Product>
</Wix>
WXS
# wixl reads the relative sources with "/" for "\" (byte by byte: the fragments are windows-1252).
linux=()
while IFS= read -r fragment; do
  fragment=${fragment%$'\r'}
  [ -f "$project/$fragment" ] || fail "no $fragment"
  LC_ALL=C sed -E ':a; s/(Source="[^"\\]*)\\/\1\//; ta' "$project/$fragment" > "$project/linux-$fragment"
  linux+=("linux-$fragment")
done < "$project/fragments.txt"
[ ${#linux[@]} -eq 3 ] || fail "${#linux[@]} fragments, not 3"
( cd "$project" && wixl -o Install.msi Product.wxs "${linux[@]}" ) || fail "wixl failed"
listed=$(cd "$project" && msiextract -l Install.msi | sort)
expected=$(cd "$project/Src" && find . -type f | sed 's|^\./|Program Files/Test/|' | sort)
[ "$listed" = "$expected" ] || fail "the installer lists
$listed
and the tree holds
$expected"
echo "window_harvest_wixl: 1 passed, 0 failed"
