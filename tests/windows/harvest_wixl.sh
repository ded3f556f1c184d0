#!/usr/bin/env bash
# quarnel.exe under wine harvests a tree named with Windows paths (the C: drive of the wine
# prefix, backslashes, a folder with blanks and one with "&") with the cross-built
# tallow.exe; the fragments hold relative sources with backslashes, and wixl builds from
# them an installer whose file list is exactly the tree. quarnel.exe --version prints what
# FileVersionText reads from quarnel.exe on Linux.
#   harvest_wixl.sh QUARNEL_EXE FILE_VERSION_TEXT VERSION    (WINEPREFIX set)
set -euo pipefail
quarnel=$(realpath "$1") file_version_text=$(realpath "$2") version=$3
: "${WINEPREFIX:?the wine prefix}"
fail() { echo "harvest_wixl: $*" >&2; exit 1; }
source "$(dirname "$0")/wixl_lib.sh"

work=$(mktemp -d "$WINEPREFIX/drive_c/quarnel-e2e-XXXXXX")
trap 'rm -rf "$work"' EXIT
windows="C:\\$(basename "$work")\\Wix Project"
project="$work/Wix Project"
mkdir -p "$project/Src/Program Files/R&D/bin" "$project/Src/Program Files/empty" "$project/Src/Docs & Notes"
echo app > "$project/Src/Program Files/R&D/bin/app.exe"
echo lib > "$project/Src/Program Files/R&D/bin/lib one.dll"
echo top > "$project/Src/Program Files/top.txt"
echo guide > "$project/Src/Docs & Notes/guide.txt"
: > "$project/Product.wxs"

( cd "$work" && wine "$quarnel" --project "$windows\\Product.wxs" --source "$windows\\Src" \
    --template 'tallow.exe -nologo -d "[each_above_path]"' >summary.txt 2>completion.txt ) ||
  fail "quarnel.exe failed: $(cat "$work/completion.txt")"
grep -q 'completed with 3 Components discovered' "$work/completion.txt" || fail "completion: $(cat "$work/completion.txt")"

fragments=("fragment_Program Files.wxs" "fragment_Docs & Notes.wxs")
for fragment in "${fragments[@]}"; do
  [ -f "$project/$fragment" ] || fail "no $fragment"
  ! grep -q ':\\' "$project/$fragment" || fail "$fragment holds an absolute path"
done
grep -qF 'Source="Src\Program Files\R&amp;D\bin\lib one.dll"' "$project/fragment_Program Files.wxs" ||
  fail "no relative source with backslashes: $(cat "$project/fragment_Program Files.wxs")"

# The product with the summary's references; wixl reads the sources with "/" for "\".
refs=$(grep '<ComponentRef ' "$work/summary.txt" | tr -d '\r')
wixl_product "$refs" >"$project/Product.wxs"
linux=()
for fragment in "${fragments[@]}"; do
  wixl_sources "$project/$fragment" "$project/linux-$fragment"
  linux+=("linux-$fragment")
done
expected=$(wixl_installed_files "$project/Src")
wixl_check_installer "$project" "$expected" "${linux[@]}"

# With stable ids every id and GUID comes from the install paths and the UpgradeCode alone:
# quarnel.exe writes the bytes that quarnel on Linux writes for the same tree, but for the
# "\" in its Sources.
mkdir "$work/windows"
( cd "$work" && wine "$quarnel" --project "$windows\\Product.wxs" --source "$windows\\Src" --stable-ids \
    --template 'tallow.exe -nologo -d "[each_above_path]"' >/dev/null 2>completion.txt ) ||
  fail "quarnel.exe --stable-ids failed: $(cat "$work/completion.txt")"
for fragment in "${fragments[@]}"; do
  wixl_sources "$project/$fragment" "$work/windows/$fragment"
done
"$(dirname "$file_version_text")/quarnel" --project "$project/Product.wxs" --source "$project/Src" --stable-ids \
  >/dev/null 2>"$work/completion.txt" || fail "quarnel --stable-ids failed: $(cat "$work/completion.txt")"
for fragment in "${fragments[@]}"; do
  grep -q ' KeyPath="yes"' "$project/$fragment" || fail "$fragment has no stable ids: $(cat "$project/$fragment")"
  cmp -s "$work/windows/$fragment" "$project/$fragment" ||
    fail "with --stable-ids quarnel.exe and quarnel differ in $fragment:
$(diff "$work/windows/$fragment" "$project/$fragment")"
done

printed=$(wine "$quarnel" --version | tr -d '\r')
[ "$printed" = "quarnel $version" ] || fail "quarnel.exe --version printed \"$printed\""
read_on_linux=$("$file_version_text" "$quarnel")
[ "$read_on_linux" = "$version" ] || fail "FileVersionText of quarnel.exe on Linux gives \"$read_on_linux\""
echo "harvest_wixl: 1 passed, 0 failed"
