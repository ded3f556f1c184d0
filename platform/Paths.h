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

// Whose rules a path follows: Windows splits at "\\" and the drive's ":", POSIX at "/".
// The rules of either run on any system (tests of Windows paths run on Linux too); the
// native one is the default.
enum class PathStyle { kPosix, kWindows };
#ifdef _WIN32
inline constexpr PathStyle NativeStyle = PathStyle::kWindows;
#else
inline constexpr PathStyle NativeStyle = PathStyle::kPosix;
#endif

constexpr char PathDelimOf(PathStyle style) { return style == PathStyle::kWindows ? '\\' : '/'; }
constexpr bool HasDriveDelimIn(PathStyle style) { return style == PathStyle::kWindows; }

// True for the characters at which a path is split ("last backslash or colon").
constexpr bool IsPathSplitChar(char c, PathStyle style = NativeStyle) {
  return c == PathDelimOf(style) || (HasDriveDelimIn(style) && c == ':');
}

// True for the characters the system takes as a delimiter: Windows takes "/" for "\\" too.
constexpr bool IsDelimiterChar(char c, PathStyle style = NativeStyle) { return c == PathDelimOf(style) || c == '/'; }

// Index of the last split character, or npos.
inline std::size_t LastPathSplit(std::string_view path, PathStyle style = NativeStyle) {
  for (std::size_t i = path.size(); i-- > 0;)
    if (IsPathSplitChar(path[i], style)) return i;
  return std::string_view::npos;
}

}  // namespace platform
