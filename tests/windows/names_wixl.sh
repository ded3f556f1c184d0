#!/usr/bin/env bash
# quarnel.exe under wine on first-level folders named in several scripts, in a project
# folder with a non-ASCII name: one fragment per folder; wixl builds an installer whose file
# list is exactly the tree of the folders whose names the installer's code page
# (windows-1252) holds, and the fragments state the others as character references (wixl
# drops such names, and an emoji stops it). The summary through a pipe is UTF-8; on wine's
# console (a terminal that `script` gives) it reads right.
#   names_wixl.sh QUARNEL_EXE    (WINEPREFIX set)
set -euo pipefail
quarnel=$(realpath "$1")
: "${WINEPREFIX:?the wine prefix}"
export LC_ALL=C.UTF-8
fail() { echo "names_wixl: $*" >&2; exit 1; }
source "$(dirname "$0")/wixl_lib.sh"

work=$(mktemp -d "$WINEPREFIX/drive_c/quarnel-names-XXXXXX")
trap 'rm -rf "$work"' EXIT
windows="C:\\$(basename "$work")\\Projét"
project="$work/Projét"
in1252=("Données" "Ünïcödé" "naïve café")
others=("日本語" "Ελληνικά" "Emoji 😀 Pack")
for name in "${in1252[@]}" "${others[@]}"; do
  mkdir -p "$project/Src/$name/bin"
  echo "$name" > "$project/Src/$name/bin/$name.txt"
  echo top > "$project/Src/$name/top.txt"
done
: > "$project/Product.wxs"

# A pipe, as a CI log takes the output.
( cd "$work" && wine "$quarnel" --project "$windows\\Product.wxs" --source "$windows\\Src" 2>completion.txt |
    cat >summary.txt ) || fail "quarnel.exe failed: $(cat "$work/completion.txt")"
grep -q 'completed with 12 Components discovered' "$work/completion.txt" || fail "completion: $(cat "$work/completion.txt")"
iconv -f UTF-8 -t UTF-8 "$work/summary.txt" >/dev/null || fail "the summary through a pipe is not UTF-8"
grep -qF "cd $windows\\" "$work/summary.txt" || fail "no \"cd $windows\\\" in the summary: $(cat "$work/summary.txt")"
grep -qF 'fragment_Données.wxs "fragment_Emoji 😀 Pack.wxs" "fragment_naïve café.wxs"' "$work/summary.txt" ||
  fail "the candle line does not name the fragments: $(grep candle "$work/summary.txt")"

# The names windows-1252 lacks, as the fragments state them.
declare -A refs=([日本語]='&#x65E5;&#x672C;&#x8A9E;'
                 [Ελληνικά]='&#x395;&#x3BB;&#x3BB;&#x3B7;&#x3BD;&#x3B9;&#x3BA;&#x3AC;'
                 ["Emoji 😀 Pack"]='Emoji &#x1F600; Pack')
for name in "${others[@]}"; do
  fragment="$project/fragment_$name.wxs"
  [ -f "$fragment" ] || fail "no fragment for $name"
  ref=${refs[$name]}
  grep -qF "Name=\"$ref\">" "$fragment" || fail "no folder \"$ref\" in $(cat "$fragment")"
  grep -qF "Name=\"$ref.txt\" Source=\"Src\\$ref\\bin\\$ref.txt\"" "$fragment" ||
    fail "no file \"$ref.txt\" in $(cat "$fragment")"
done

# The names windows-1252 holds: an installer with exactly their tree.
refs1252=$(for name in "${in1252[@]}"; do
  LC_ALL=C grep -a -o '<Component Id="[^"]*"' "$project/fragment_$name.wxs" | sed 's/<Component Id=\(.*\)/<ComponentRef Id=\1 \/>/'
done)
wixl_product "$refs1252" >"$project/Product.wxs"
linux=()
for name in "${in1252[@]}"; do
  wixl_sources "$project/fragment_$name.wxs" "$project/linux-$name.wxs"
  linux+=("linux-$name.wxs")
done
expected=$(wixl_installed_files "$project/Src" "${in1252[@]}")
wixl_check_installer "$project" "$expected" "${linux[@]}"

# On wine's console: written with WriteConsoleW, shown in the terminal's UTF-8. (Wine's
# console shows a character beyond U+FFFF, such as the emoji, as two replacement
# characters; Windows' console shows it.)
( cd "$work" && script -q -e -c "wine '$quarnel' --project '$windows\\Product.wxs' --source '$windows\\Src'" \
    /dev/null >console.txt 2>&1 ) || fail "quarnel.exe on the console failed: $(cat "$work/console.txt")"
console=$(tr -d '\r\n' < "$work/console.txt")  # the console breaks long lines
for name in "${in1252[@]}" 日本語 Ελληνικά; do
  # the progress line (standard error) and the candle line (standard output)
  [[ "$console" == *"Projét\\Src\\$name: "* ]] || fail "the console does not show the folder $name: $console"
  [[ "$console" == *"fragment_$name.wxs"* ]] || fail "the console does not show fragment_$name.wxs: $console"
done
echo "names_wixl: 1 passed, 0 failed"
