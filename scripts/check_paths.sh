#!/usr/bin/env bash
# Checks that the code above the platform layer reaches files only through platform/: no
# narrow path, which on Windows reads a UTF-8 path in the ANSI code page and so misses every
# name outside it. Named, with file and line: std::ifstream/std::ofstream/std::fstream and
# std::filesystem calls or paths not made by platform::NativePath; fopen/freopen; the POSIX
# and C calls that open, test, rename or remove by a narrow path; the Win32 "A" calls.
# Outside its reach: platform/ (the layer itself), tests/, bench/, fuzz/, resources/ (host
# tools) and toolkit/qt/ (Qt converts at its edge).
#   check_paths.sh [ROOT]    (ROOT: the tree to check, the repository by default)
set -uo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root" || exit 1
status=0
pattern='std::(i|o)?fstream|std::basic_(i|o)?fstream|(std::filesystem::|\bfs::)[a-z_]+[[:space:]]*[({]|(std::filesystem::|\bfs::)path[[:space:]]+[A-Za-z_][A-Za-z0-9_]*[[:space:]]*[({=]|\b(fopen|freopen|_fopen|_open|_stat|_chdir|_mkdir|_unlink)[[:space:]]*\(|(std::|::)(remove|rename|chdir|stat|lstat|open|opendir|unlink|mkdir|rmdir|access|realpath|truncate)[[:space:]]*\(|\b(CreateFileA|FindFirstFileA|FindFirstFileExA|GetFileAttributesA|GetFileAttributesExA|SetCurrentDirectoryA|GetCurrentDirectoryA|GetFullPathNameA|MoveFileA|MoveFileExA|DeleteFileA|CopyFileA|CreateDirectoryA|RemoveDirectoryA|LoadLibraryA)\b'
while IFS= read -r file; do
  while IFS= read -r hit; do
    line=${hit%%:*}
    text=${hit#*:}
    code=${text%%//*}  # not what a comment says
    printf '%s\n' "$code" | grep -q -E "$pattern" || continue
    printf '%s\n' "$code" | grep -q 'NativePath(' && continue  # a path made by the platform
    echo "check_paths: $file:$line: a narrow path outside platform/ (use platform/Files.h):$(printf '%s' "$code" | sed 's/^[[:space:]]*/ /')"
    status=1
  done < <(grep -n -E "$pattern" "$file")
done < <(find . \( -path ./build -o -path ./.git -o -path ./platform -o -path ./tests -o -path ./bench -o -path ./fuzz \
           -o -path ./resources -o -path ./toolkit/qt \) -prune -o -type f \( -name '*.cpp' -o -name '*.h' \) -print |
         sed 's|^\./||' | sort)
[ $status -eq 0 ] && echo "check_paths: no narrow path outside platform/"
exit $status
