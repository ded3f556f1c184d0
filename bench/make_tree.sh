#!/usr/bin/env bash
# Makes a harvest tree of FILES empty files under ROOT/Src: ten first-level folders (two of
# them with blanks in their names), each holding FILES/1000 subfolders of 100 files, and an
# empty project file ROOT/Product.wxs. A tree that is already complete is left as it is.
#   bench/make_tree.sh ROOT FILES      (FILES a multiple of 1000)
set -euo pipefail
root=$1 files=$2
(( files % 1000 == 0 && files > 0 )) || { echo "make_tree: FILES must be a positive multiple of 1000" >&2; exit 2; }
[ -f "$root/.complete" ] && [ "$(cat "$root/.complete")" = "$files" ] && exit 0
rm -rf "$root"
mkdir -p "$root/Src"
folders=(App Bin "Common Files" Data Docs Lib Plugins "Program Files" Resources Tools)
subs=$((files / 1000))
for f in "${folders[@]}"; do
  for s in $(seq -w 0 $((subs - 1))); do mkdir -p "$root/Src/$f/Sub Folder $s"; done
  for s in $(seq -w 0 $((subs - 1))); do
    for i in $(seq -w 0 99); do printf '%s\0' "$root/Src/$f/Sub Folder $s/Module $i.dll"; done
  done | xargs -0 touch
done
: >"$root/Product.wxs"
echo "$files" >"$root/.complete"
