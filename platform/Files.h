#pragma once
// Files and folders named by the program's text (UTF-8). Every open, test and comparison of
// a path in the code above this layer goes through here, so that on Windows a name outside
// the ANSI code page reaches the file it names (each call takes the path as UTF-16).
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace platform {

// A std::filesystem::path of a path in the program's text: on Windows made from its UTF-16
// form (a std::filesystem::path made from a std::string reads the bytes in the ANSI code
// page there), on POSIX the bytes as they stand.
std::filesystem::path NativePath(std::string_view path);
// The program's text of a std::filesystem::path.
std::string PathText(const std::filesystem::path& path);

// What a path names, following links.
enum class PathKind { kNone, kFile, kFolder, kOther };
PathKind KindOfPath(const std::string& path);
inline bool IsFolder(const std::string& path) { return KindOfPath(path) == PathKind::kFolder; }
inline bool IsRegularFile(const std::string& path) { return KindOfPath(path) == PathKind::kFile; }
inline bool PathExists(const std::string& path) { return KindOfPath(path) != PathKind::kNone; }

// True when both paths name one existing file or folder (links followed).
bool IsSameExistingFile(const std::string& a, const std::string& b);

// Windows: the file carries the read-only attribute, which keeps it from being replaced.
// POSIX: never (the folder's permissions decide there).
bool HasReadOnlyAttribute(const std::string& path);

// A file opened for reading. Errors are the system's.
class FileReader {
 public:
  FileReader() = default;
  ~FileReader() { Close(); }
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;

  std::error_code Open(const std::string& path);
  // Reads up to size bytes into buffer: how many (0 at the end), or the error.
  std::size_t Read(char* buffer, std::size_t size, std::error_code& error);
  void Close();

 private:
  std::intptr_t file_ = -1;  // a descriptor, or a Windows HANDLE; -1: none
};

// The whole contents of a regular file, or the error that kept it from being read.
std::error_code ReadWholeFile(const std::string& path, std::string& bytes);

}  // namespace platform
