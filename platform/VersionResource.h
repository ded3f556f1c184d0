#pragma once
// Version resources: the VS_VERSIONINFO block of a program file and the query of one
// string in it, as the system's version functions do.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

using VersionBlock = std::vector<std::uint8_t>;

// The version block of a program file: the RT_VERSION resource (name 1, first language)
// of a PE file, or the ELF section ".fileversion" that the build puts into our programs.
// Empty when the file is missing or unreadable, is neither kind, carries no block or
// points outside itself. At most MaxVersionBlockSize bytes are taken.
std::optional<VersionBlock> ReadVersionBlock(const std::string& path);
// The same over a whole file image in memory.
std::optional<VersionBlock> VersionBlockOfImage(std::span<const std::uint8_t> image);
// Exactly n bytes of a file at offset into out, or false.
using ImageReader = std::function<bool(std::uint64_t offset, void* out, std::size_t n)>;
// The same over a file of the given size, read through read (the backends' ReadVersionBlock).
std::optional<VersionBlock> VersionBlockOfFile(std::uint64_t size, const ImageReader& read);

// A block's root length is 16 bits wide; nothing of a block lies further out.
inline constexpr std::size_t MaxVersionBlockSize = 0x10000;

// The text value at a sub-block path such as "\StringFileInfo\040904E4\FileVersion",
// found as VerQueryValue finds it (each key matched without regard to ASCII case among the
// children of the one before), up to its terminating null and turned from UTF-16 into the
// program's text. Empty when the path is not in the block or the block is malformed.
std::optional<std::string> QueryVersionText(std::span<const std::uint8_t> block, std::string_view subBlock);

}  // namespace platform
