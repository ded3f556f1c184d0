#!/usr/bin/env bash
# Checks that every C++ source of the tree is named in a CMakeLists.txt of its folder or a
# folder above it: the build lists its sources, so a file that no list names would
# silently never be built (a test that never runs). Exits non-zero naming such files.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root" || exit 1
status=0
while IFS= read -r file; do
  name=$(basename "$file")
  dir=$(dirname "$file")
  found=0
  while :; do
    if [ -f "$dir/CMakeLists.txt" ] && grep -q -F "$name" "$dir/CMakeLists.txt"; then found=1; break; fi
    # A source may be named without its ending (a benchmark or fuzz target named by its program).
    if [ -f "$dir/CMakeLists.txt" ] && grep -q -w -F "${name%.cpp}" "$dir/CMakeLists.txt"; then found=1; break; fi
    [ "$dir" = "." ] && break
    dir=$(dirname "$dir")
  done
  if [ $found -eq 0 ]; then
    echo "check_sources: $file is named in no CMakeLists.txt"
    status=1
  fi
done < <(git ls-files --cached --others --exclude-standard -- '*.cpp' | grep -v '^build/')
[ $status -eq 0 ] && echo "check_sources: every source is in a build list"
exit $status
