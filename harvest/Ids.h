#pragma once
// The ids of a folder's fragment: names made legal as the start of an id, the prefix of a
// folder's ids, and long ids kept within Windows Installer's limit.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The name as it may begin an id: each character other than an ASCII letter, digit,
// underscore or dot becomes "_" (a UTF-8 sequence counts as one character), and "_" goes
// first unless the result begins with a letter or "_". A legal name, and "", stay as they are.
std::string IdSafeName(std::string_view name);

// What the ids of a folder begin with: IdSafeName(baseName) and "_".
std::string IdPrefix(std::string_view baseName);

// IdSafeName with the dots made "_" as well: "libglib2.0-bin" gives "libglib2_0_bin".
std::string IdSafeNameWithoutDots(std::string_view name);

// The longest key (Directory, Component, File id) that Windows Installer accepts.
inline constexpr std::size_t MaxIdLength = 72;

// A name that candle and wixl take for a preprocessor variable ($(var.NAME), -dNAME=...):
// ASCII letters, digits, "_" and ".", not beginning with a digit.
bool IsPreprocessorVariableName(std::string_view name);

// A WiX identifier: an ASCII letter or "_", then letters, digits, "_" and ".", at most
// MaxIdLength characters.
bool IsWixIdentifier(std::string_view id);

// An id of at most MaxIdLength characters, the same for the same id: a longer one keeps its
// start (never cut inside a UTF-8 sequence or an entity) and ends in "_" and 16 hexadecimal
// digits of a 64-bit hash of the whole id; a shorter one stays as it is.
std::string ShortId(std::string_view id);
// The same appended to out.
void AppendShortId(std::string& out, std::string_view id);

// Shortens, in place, the value of every Id attribute (` Id="..."`) longer than MaxIdLength.
void ShortenLongIds(std::string& text);

// The Id of a folder's ComponentGroup: the fragment prefix and the id-safe base name, made
// id-safe as a whole (a prefix that is a legal start of an id stays as it is) and no longer
// than MaxIdLength (ShortId).
std::string ComponentGroupId(std::string_view prefix, std::string_view baseName);

// A 64-bit hash of the bytes, the same on every machine.
std::uint64_t IdHash(std::string_view bytes);

// The hexadecimal digits of a stable id's hash: 48 bits.
inline constexpr std::size_t StableHashDigits = 12;

// The id of a Directory, Component or File made from its install path, not from its place:
// kind ("dir", "cmp", "fil") and "_", the end of the path made id-safe ("\" as "_") as far as
// it fits, "_" and StableHashDigits of IdHash(foldedPath); with the prefixLength characters
// that the rewriting puts before it, at most MaxIdLength (a prefix too long for a tail leaves
// only the kind and the hash, and ShortId the rest).
std::string StableId(std::string_view kind, std::string_view shownPath, std::string_view foldedPath,
                     std::size_t prefixLength);
// The same into id, in its room.
void AssignStableId(std::string& id, std::string_view kind, std::string_view shownPath, std::string_view foldedPath,
                    std::size_t prefixLength);
