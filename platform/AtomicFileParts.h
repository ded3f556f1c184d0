#pragma once
// What the portable part of the atomic-file service asks of each backend.
#include <cstdint>
#include <optional>
#include <string>

namespace platform::atomic {

// True when a regular file stands at path (a link is none).
bool IsPlainFile(const std::string& path);
// Renames from over to, without following a link at to and without syncing the folder.
// Throws std::system_error.
void RenameOver(const std::string& from, const std::string& to);
// The contents of the file at path, none when nothing stands there. Throws
// std::system_error when it is no regular file, holds more than limit bytes or cannot be read.
std::optional<std::string> ReadWholeFile(const std::string& path, std::uint64_t limit);
// Removes the file at path, if one stands there.
void RemoveFile(const std::string& path);

}  // namespace platform::atomic
