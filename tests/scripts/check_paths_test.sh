#!/usr/bin/env bash
# scripts/check_paths.sh on a small tree: each narrow file access outside platform/ is named
# with its file and line; paths made by platform::NativePath, comments, the platform layer
# and the tests are left alone.
#   check_paths_test.sh CHECK_PATHS_SCRIPT
set -uo pipefail
check=$(realpath "$1")
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
fail() { echo "check_paths_test: $*" >&2; exit 1; }
mkdir -p "$tree/harvest" "$tree/batch" "$tree/platform/windows" "$tree/tests/harvest" "$tree/toolkit/win32"
cat > "$tree/harvest/Bad.cpp" <<'CPP'
#include <fstream>
std::ifstream in(path, std::ios::binary);
bool folder = std::filesystem::is_directory(path, ignored);
auto normal = fs::path(a).lexically_normal();
std::filesystem::path full(path);
std::FILE* file = std::fopen(name.c_str(), "rb");
if (::stat(path.c_str(), &info) != 0) return;
::SetCurrentDirectoryA(folder.c_str());
CPP
cat > "$tree/batch/Good.cpp" <<'CPP'
// std::ifstream in(path) would read the path in the ANSI code page
std::ifstream in(platform::NativePath(path), std::ios::binary);
const bool folder = platform::IsFolder(path);  // not std::filesystem::is_directory(path)
std::erase(text, '\r');
CPP
echo 'std::ifstream in(path);' > "$tree/platform/windows/Files.cpp"
echo 'std::ifstream in(path);' > "$tree/tests/harvest/Some_test.cpp"
echo 'HANDLE h = CreateFileA(name, 0, 0, nullptr, OPEN_EXISTING, 0, nullptr);' > "$tree/toolkit/win32/Peer.cpp"

output=$(bash "$check" "$tree") && fail "passed a tree with narrow paths: $output"
expected="harvest/Bad.cpp:2
harvest/Bad.cpp:3
harvest/Bad.cpp:4
harvest/Bad.cpp:5
harvest/Bad.cpp:6
harvest/Bad.cpp:7
harvest/Bad.cpp:8
toolkit/win32/Peer.cpp:1"
named=$(printf '%s\n' "$output" | sed -n 's/^check_paths: \([^:]*:[0-9]*\):.*/\1/p')
[ "$named" = "$expected" ] || fail "named
$named
in place of
$expected
(the whole output: $output)"
rm "$tree/harvest/Bad.cpp" "$tree/toolkit/win32/Peer.cpp"
output=$(bash "$check" "$tree") || fail "refused a tree without narrow paths: $output"
echo "check_paths_test: 2 passed, 0 failed"
