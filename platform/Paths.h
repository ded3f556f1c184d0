#pragma once
// The platform's path delimiters. Every split and append of a path uses these.
#include <string>
#include <string_view>

namespace platform {

#ifdef _WIN32
inline constexpr char PathDelim = '\\';
inline constexpr char DriveDelim = ':';
inline constexpr bool HasDriveDelim = true;
#else
inline constexpr char PathDelim = '/';
inline constexpr char DriveDelim = '/';  // POSIX has no drives: the path delimiter stands in
inline constexpr bool HasDriveDelim = false;
#endif

// True for the characters at which a path is split ("last backslash or colon").
constexpr bool IsPathSplitChar(char c) { return c == PathDelim || (HasDriveDelim && c == DriveDelim); }

// Index of the last split character, or npos.
inline std::size_t LastPathSplit(std::string_view path) {
  for (std::size_t i = path.size(); i-- > 0;)
    if (IsPathSplitChar(path[i])) return i;
  return std::string_view::npos;
}

}  // namespace platform
