#!/usr/bin/env bash
# Builds Quarnel's installer, dist/Quarnel-<version>-x64.msi: the Windows programs (the
# windows build; the normal build first, which it needs), assembled in one folder with the
# Read Me, harvested by quarnel itself with its Sources from a variable and its tree below
# ProgramFiles64Folder, and built with wixl from packaging/Quarnel.wxs.
#   package.sh [--built] [--out DIR]
#   --built: use the builds as they are (the test command has just made them)
#   --out DIR: write the installer into DIR in place of dist/
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
built=0 out="$root/dist"
while (($#)); do
  case "$1" in
    --built) built=1 ;;
    --out) out=$2; shift ;;
    *) echo "package.sh: unknown argument '$1'" >&2; exit 2 ;;
  esac
  shift
done
if ((!built)); then
  "$root/scripts/build.sh" normal
  "$root/scripts/build.sh" windows
fi
host="$root/build/normal/bin" windows="$root/build/windows/bin"
for program in "$host/quarnel" "$host/tallow" "$windows/quarnel.exe" "$windows/tallow.exe"; do
  [ -x "$program" ] || { echo "package.sh: $program is missing (build first, or leave out --built)" >&2; exit 1; }
done
version=$("$host/quarnel" --version)
version=${version#quarnel }

work=$(mktemp -d "${TMPDIR:-/tmp}/quarnel-package-XXXXXX")
trap 'rm -rf "$work"' EXIT
# The folder as it will stand in Program Files: the programs and the window's Read Me.
mkdir -p "$work/files/Quarnel" "$work/project"
cp "$windows/quarnel.exe" "$windows/tallow.exe" "$work/files/Quarnel/"
# The Start menu leads to the window; while the Windows build has none, to its Read Me.
shortcut=(-D "ShortcutName=Quarnel Read Me" -D ShortcutTarget=QuarnelGui.rtf)
if [ -f "$windows/QuarnelGui.exe" ]; then
  cp "$windows/QuarnelGui.exe" "$work/files/Quarnel/"
  shortcut=(-D ShortcutName=Quarnel -D ShortcutTarget=QuarnelGui.exe)
fi
# Without the debugging information of the build: a fifth of the size.
x86_64-w64-mingw32-strip "$work/files/Quarnel/"*.exe
cp "$root/resources/readme/ReadMe.rtf" "$work/files/Quarnel/QuarnelGui.rtf"
cp "$root/packaging/Quarnel.wxs" "$work/project/Quarnel.wxs"

PATH="$host:$PATH" "$host/quarnel" --project "$work/project/Quarnel.wxs" --source "$work/files" \
  --source-var QuarnelFiles --directory-ref ProgramFiles64Folder --component-group \
  >"$work/summary.txt" 2>"$work/completion.txt" || { cat "$work/completion.txt" >&2; exit 1; }
msi="Quarnel-$version-x64.msi"
# wixl takes Sources only relative to the project's folder.
(cd "$work/project" && wixl -a x64 -D "Version=$version" -D QuarnelFiles=../files "${shortcut[@]}" \
  -o "$msi" Quarnel.wxs fragment_Quarnel.wxs)
mkdir -p "$out"
mv "$work/project/$msi" "$out/$msi"
echo "$out/$msi"
