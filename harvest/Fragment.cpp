/*
 * Converts fragment lines from UTF-8 to windows-1252 bytes and back, and puts fragment files on
 * disk through staged files. A fragment encoded whole and one streamed through TFragmentWriter
 * share AppendFragmentLine, so equal lines give equal bytes. The target keeps its old contents
 * until a commit, which is a separate step after staging. System errors from staging, writing and
 * committing come out as EFragmentWrite.
 */
#include "harvest/Fragment.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <system_error>

#include "platform/Paths.h"
#include "platform/Utf8.h"

namespace {

// The characters of windows-1252 bytes 0x80 to 0x9F (0: the byte is unassigned).
constexpr std::array<char32_t, 32> Cp1252High = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                                 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                                 0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                                 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The windows-1252 byte of a character, or -1.
int Cp1252Byte(char32_t c) {
  // These ranges have the same numbers in both sets. Zero returns here too, so the zeros that mark
  // unassigned bytes in the table are never matched below. U+2019 is found at index 18 and gives
  // 0x92; U+0081 is not found and gives -1.
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<int>(c);
  for (std::size_t i = 0; i < Cp1252High.size(); ++i)
    if (Cp1252High[i] == c) return static_cast<int>(0x80 + i);
  return -1;
}

constexpr char32_t Replacement = 0xFFFD;

// Decodes the UTF-8 sequence at text[i], moving i past it; an invalid byte gives U+FFFD.
char32_t NextCharacter(std::string_view text, std::size_t& i) {
  char32_t c = Replacement;
  const std::size_t length = platform::DecodeUtf8(text, i, c);
  // An invalid byte has length 0 and is stepped over singly, so the caller's loop moves on.
  i += length == 0 ? 1 : length;
  return c;
}

void AppendCharacterReference(std::string& out, char32_t c) {
  static constexpr char hex[] = "0123456789ABCDEF";
  out += "&#x";
  // Six hex digits are enough for U+10FFFF. Leading zeros are skipped down to the last digit: for
  // U+4E2D the shift falls from 20 to 12, giving 4E2D.
  int shift = 20;
  while (shift > 0 && (c >> shift) == 0) shift -= 4;
  for (; shift >= 0; shift -= 4) out += hex[(c >> shift) & 0xF];
  out += ';';
}

// The length of the text's leading run of ASCII bytes, eight at a time.
std::size_t AsciiPrefix(std::string_view text) {
  // The top bit of each of the eight bytes; any one set means a byte outside ASCII. The loop then
  // stops at the start of that word, and the byte loop below finds the exact place or finishes a
  // tail shorter than eight. With 10 ASCII bytes and a two-byte character, it goes 8, then 9, then
  // 10.
  constexpr std::uint64_t high = 0x8080808080808080u;
  std::size_t i = 0;
  for (std::uint64_t word; i + 8 <= text.size(); i += 8) {
    std::memcpy(&word, text.data() + i, 8);
    if (word & high) break;
  }
  while (i < text.size() && static_cast<unsigned char>(text[i]) < 0x80) ++i;
  return i;
}

void AppendCp1252(std::string& out, std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t asciiEnd = i + AsciiPrefix(text.substr(i));
    out.append(text.substr(i, asciiEnd - i));
    i = asciiEnd;
    // The text may end with its ASCII run, and there is then no character to decode.
    if (i == text.size()) return;
    const char32_t c = NextCharacter(text, i);
    const int b = Cp1252Byte(c);
    if (b >= 0)
      out += static_cast<char>(b);
    else
      AppendCharacterReference(out, c);
  }
}

[[noreturn]] void ThrowWriteError(const std::string& path, const std::system_error& e) {
  throw EFragmentWrite("Cannot write the fragment file \"" + path + "\": " + e.code().message());
}

}  // namespace

void AppendFragmentLine(std::string& bytes, std::string_view line) {
  AppendCp1252(bytes, line);
  bytes += "\r\n";
}

std::string EncodeFragment(const std::vector<std::string>& lines) {
  std::size_t size = 0;
  // An estimate: a reference such as "&#x4E2D;" takes 8 bytes for 3 of UTF-8, and the string then
  // grows past it.
  for (const std::string& line : lines) size += line.size() + 2;
  std::string bytes;
  bytes.reserve(size);
  for (const std::string& line : lines) AppendFragmentLine(bytes, line);
  return bytes;
}

// The function try block also covers the opening of file_ in the initialiser list. Its handler
// uses the path parameter because the members are already destroyed there.
TFragmentWriter::TFragmentWriter(const std::string& path) try
    : file_(path, platform::FileAccess::Everyone, platform::AtLink::Replace) {
  // Line tests the size after appending, so the buffer can pass BufferSize by its last line. The
  // spare eighth, 32768 bytes over 262144, usually spares a reallocation.
  buffer_.reserve(BufferSize + BufferSize / 8);
  // From the first line on, beside the harvest, not in the commit's renames: what the
  // folder needed of the fragment in place it has read before its lines come.
  file_.HoldReplaced();
  Line(FragmentDeclaration);
} catch (const std::system_error& e) {
  ThrowWriteError(path, e);
}

void TFragmentWriter::Line(std::string_view line) {
  AppendFragmentLine(buffer_, line);
  if (buffer_.size() >= BufferSize) Flush();
}

void TFragmentWriter::Flush() {
  try {
    file_.Write(buffer_);
  } catch (const std::system_error& e) {
    ThrowWriteError(file_.Target(), e);
  }
  buffer_.clear();
}

// Hands the staged file over to the caller, so the writer takes no more lines afterwards.
platform::StagedFile TFragmentWriter::Finish() {
  Flush();
  try {
    file_.Finish();
  } catch (const std::system_error& e) {
    ThrowWriteError(file_.Target(), e);
  }
  return std::move(file_);
}

std::string DecodeFragment(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t asciiEnd =
        std::find_if(bytes.begin() + i, bytes.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }) -
        bytes.begin();
    text.append(bytes.substr(i, asciiEnd - i));
    if (asciiEnd == bytes.size()) break;
    const unsigned char b = static_cast<unsigned char>(bytes[asciiEnd]);
    // Byte 0x80 becomes U+20AC; 0x81 has no entry and 0xE9 lies above the table, so both keep
    // their number. The index cannot go below 0, as the search stopped at a byte of 0x80 or more.
    const char32_t c = b < 0xA0 && Cp1252High[b - 0x80] != 0 ? Cp1252High[b - 0x80] : b;
    platform::AppendUtf8(text, c);
    i = asciiEnd + 1;
  }
  return text;
}

// Adds no declaration of its own, unlike TFragmentWriter: the lines must already begin with it.
platform::StagedFile StageFragmentFile(const std::string& path, const std::vector<std::string>& lines) {
  try {
    platform::StagedFile file(path, platform::FileAccess::Everyone, platform::AtLink::Replace);
    file.Write(EncodeFragment(lines));
    file.Finish();
    return file;
  } catch (const std::system_error& e) {
    ThrowWriteError(path, e);
  }
}

void CommitFragmentFile(platform::StagedFile& file) {
  try {
    file.Commit();
  } catch (const std::system_error& e) {
    ThrowWriteError(file.Target(), e);
  }
}

void CommitFragmentFiles(std::vector<platform::StagedFile>& files, const std::string& projectFolder,
                         platform::ReplacedRelease* release) {
  try {
    platform::CommitTogether(files, projectFolder, release);
  } catch (const std::system_error& e) {
    // Several files are involved, so the message carries the error's own text instead of one path.
    throw EFragmentWrite(std::string("Cannot put the fragment files in place: ") + e.what());
  }
}

void WriteFragmentFile(const std::string& path, const std::vector<std::string>& lines) {
  platform::StagedFile file = StageFragmentFile(path, lines);
  CommitFragmentFile(file);
}
