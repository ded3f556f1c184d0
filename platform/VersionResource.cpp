// Version blocks: found in PE files (the RT_VERSION resource) and ELF files (the section
// ".fileversion"), and queried. Every read is checked against the size of the image.
#include "platform/VersionResource.h"

#include <algorithm>
#include <cstring>

#include "platform/AsciiCase.h"
#include "platform/Utf8.h"

namespace platform {

namespace {

// One node of a VS_VERSIONINFO tree: wLength, wValueLength, wType, a UTF-16 key ending in
// a null, the value and the children, each start aligned to 32 bits from the block start.
struct Node {
  std::size_t end = 0;            // one past the node's last byte
  std::string key;                // as the program's text
  std::size_t valueStart = 0;     // may equal end
  std::size_t childrenStart = 0;  // may lie beyond end: then there are none
};

// Rounds up to a multiple of 4: 0 stays 0, 5 becomes 8, 8 stays 8. Offsets count from the start of
// the whole block, not from the node.
constexpr std::size_t Align4(std::size_t offset) { return (offset + 3) & ~std::size_t{3}; }

// A little-endian 16-bit read without a bounds check. Callers must have made sure that at + 1 lies
// inside the block.
std::uint16_t Word(std::span<const std::uint8_t> block, std::size_t at) {
  return static_cast<std::uint16_t>(block[at] | (block[at + 1] << 8));
}

// Reads UTF-16LE units from at up to a null or to end; sets at past the null. False when
// no null comes before end.
bool ReadText(std::span<const std::uint8_t> block, std::size_t& at, std::size_t end, std::string& out) {
  constexpr char32_t Replacement = 0xFFFD;
  while (at + 2 <= end) {
    char32_t unit = Word(block, at);
    at += 2;
    if (unit == 0) return true;
    // A high surrogate joins the low one after it: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200
    // = U+1F600. A half without its partner falls through and becomes U+FFFD, so the output stays
    // valid UTF-8; the unit that follows it is then read on its own.
    if (unit >= 0xD800 && unit < 0xDC00 && at + 2 <= end) {
      const char32_t low = Word(block, at);
      if (low >= 0xDC00 && low < 0xE000) {
        at += 2;
        AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
        continue;
      }
    }
    AppendUtf8(out, unit >= 0xD800 && unit < 0xE000 ? Replacement : unit);
  }
  return false;
}

// Reads the node at at, which must end by limit (the block's size or the parent's end). For a root
// with the key "A", the key and its null end at 6 + 4 = 10, so the value starts at 12; a text
// value of 3 units ends at 18 and the children start at 20.
std::optional<Node> ParseNode(std::span<const std::uint8_t> block, std::size_t at, std::size_t limit) {
  constexpr std::size_t HeaderSize = 6;
  // at is compared first because limit - at would wrap around to a huge number if at lay beyond
  // limit.
  if (at > limit || limit - at < HeaderSize) return std::nullopt;
  const std::size_t length = Word(block, at);
  const std::size_t valueLength = Word(block, at + 2);
  const bool isText = Word(block, at + 4) != 0;
  // The minimum length also guarantees that each accepted node moves FindChild forward, so a
  // length of 0 cannot make its loop run forever.
  if (length < HeaderSize || length > limit - at) return std::nullopt;
  Node node;
  node.end = at + length;
  std::size_t keyEnd = at + HeaderSize;
  if (!ReadText(block, keyEnd, node.end, node.key)) return std::nullopt;
  // A node may end right after its key, with no padding. Clamping keeps valueStart from passing
  // end, so a reader then finds an empty value.
  node.valueStart = std::min(Align4(keyEnd), node.end);
  // wValueLength counts 16-bit units for a text value and bytes for a binary one, hence the
  // factor. The result is not clamped; a start at or past end simply means that FindChild finds
  // nothing.
  node.childrenStart = Align4(node.valueStart + valueLength * (isText ? 2 : 1));
  return node;
}

bool SameKey(std::string_view a, std::string_view b) { return EqualsIgnoringAsciiCase(a, b); }

// Walks the children in order and returns the first whose key matches. A malformed child ends the
// search, since without its length the start of the next one is unknown.
std::optional<Node> FindChild(std::span<const std::uint8_t> block, const Node& parent, std::string_view key) {
  for (std::size_t at = parent.childrenStart; at < parent.end;) {
    const std::optional<Node> child = ParseNode(block, at, parent.end);
    if (!child) return std::nullopt;
    if (SameKey(child->key, key)) return child;
    // The padding after the last child can carry at past parent.end, which ends the loop just as
    // reaching it does.
    at = Align4(child->end);
  }
  return std::nullopt;
}

}  // namespace

namespace {

// Bounded random access to a file image.
class Source {
 public:
  virtual ~Source() = default;
  virtual std::uint64_t Size() const = 0;
  // Exactly n bytes at offset, or false.
  virtual bool Read(std::uint64_t offset, void* out, std::size_t n) const = 0;

  // Written as a subtraction so that a huge offset or n taken from the file cannot overflow the
  // sum. Offset 90 with n 10 fits a size of 100; offset 90 with n 11 does not.
  bool Has(std::uint64_t offset, std::uint64_t n) const { return offset <= Size() && n <= Size() - offset; }

  // Little- or big-endian unsigned integer of n bytes (n <= 8).
  std::optional<std::uint64_t> Number(std::uint64_t offset, std::size_t n, bool bigEndian = false) const {
    std::uint8_t bytes[8];
    if (n > sizeof bytes || !Read(offset, bytes, n)) return std::nullopt;
    std::uint64_t value = 0;
    // Byte i of the value, counted from the lowest, comes from the front of the field or, for
    // big-endian, from its back. The bytes 01 02 give 0x0201 little-endian and 0x0102 big-endian.
    for (std::size_t i = 0; i < n; ++i) value |= std::uint64_t{bytes[bigEndian ? n - 1 - i : i]} << (8 * i);
    return value;
  }

  std::optional<VersionBlock> Bytes(std::uint64_t offset, std::uint64_t n) const {
    // The size comes from the file, so it is capped before the buffer is allocated. The capped
    // range must still lie wholly inside the file; a shorter one fails instead of being cut.
    n = std::min<std::uint64_t>(n, MaxVersionBlockSize);
    VersionBlock block(static_cast<std::size_t>(n));
    if (!Read(offset, block.data(), block.size())) return std::nullopt;
    return block;
  }
};

// Views the caller's bytes without copying them, so the image must outlive this object.
class MemorySource final : public Source {
 public:
  explicit MemorySource(std::span<const std::uint8_t> image) : image_(image) {}
  std::uint64_t Size() const override { return image_.size(); }
  bool Read(std::uint64_t offset, void* out, std::size_t n) const override {
    if (!Has(offset, n)) return false;
    // An empty range passes Has even for an empty image, whose data pointer may be null, and
    // memcpy must not be given a null pointer.
    if (n) std::memcpy(out, image_.data() + offset, n);
    return true;
  }

 private:
  std::span<const std::uint8_t> image_;
};

// Reads through the backend's reader.
class ReaderSource final : public Source {
 public:
  ReaderSource(std::uint64_t size, const ImageReader& read) : size_(size), read_(read) {}
  std::uint64_t Size() const override { return size_; }
  bool Read(std::uint64_t offset, void* out, std::size_t n) const override {
    // The range is checked before the reader is called, so the reader is never asked for bytes
    // outside the stated size.
    return Has(offset, n) && read_(offset, out, n);
  }

 private:
  std::uint64_t size_;
  // A reference, so the caller's reader must live as long as this object. VersionBlockOfFile keeps
  // to this by using the source only within its one call.
  const ImageReader& read_;
};

// --- PE -------------------------------------------------------------------------------

struct PeSections {
  std::uint64_t table = 0;  // file offset of the section table
  std::uint64_t count = 0;
};

// File offset of a relative virtual address: inside the raw data of some section.
std::optional<std::uint64_t> RvaToOffset(const Source& file, const PeSections& sections, std::uint64_t rva) {
  constexpr std::uint64_t SectionHeaderSize = 40;
  for (std::uint64_t i = 0; i < sections.count; ++i) {
    const std::uint64_t header = sections.table + i * SectionHeaderSize;
    const auto address = file.Number(header + 12, 4);
    const auto rawSize = file.Number(header + 16, 4);
    const auto rawStart = file.Number(header + 20, 4);
    if (!address || !rawSize || !rawStart) return std::nullopt;
    // Only the bytes stored in the file count. With address 0x3000, raw size 0x600 and raw start
    // 0x1800, the address 0x3010 maps to 0x1810, while 0x3600 is not in this section.
    if (rva >= *address && rva - *address < *rawSize) return *rawStart + (rva - *address);
  }
  return std::nullopt;
}

struct ResourceEntry {
  // The top bit of the target field says whether it leads to a further directory, and the other 31
  // bits are the offset: 0x80000018 is a directory at 0x18, 0x00000048 a data entry at 0x48.
  std::uint32_t offset = 0;  // from the start of the resource directory
  bool isDirectory = false;
};

// The entry of a resource directory with the given ID, or the first entry when id is empty.
std::optional<ResourceEntry> FindResourceEntry(const Source& file, std::uint64_t directory,
                                               std::optional<std::uint32_t> id) {
  const auto named = file.Number(directory + 12, 2);
  const auto numbered = file.Number(directory + 14, 2);
  if (!named || !numbered) return std::nullopt;
  // Entries with a name come first, then those with a number, in one array behind the 16-byte
  // header. A named entry has the top bit of its first field set, so it cannot equal the small IDs
  // searched for here.
  const std::uint64_t count = *named + *numbered;
  for (std::uint64_t i = 0; i < count; ++i) {
    const std::uint64_t entry = directory + 16 + i * 8;
    const auto name = file.Number(entry, 4);
    const auto target = file.Number(entry + 4, 4);
    if (!name || !target) return std::nullopt;
    if (!id || *name == *id)
      return ResourceEntry{static_cast<std::uint32_t>(*target & 0x7FFFFFFF), (*target & 0x80000000) != 0};
  }
  return std::nullopt;
}

// Follows the headers to the resource directory, descends its three levels, and then reads the
// data entry, whose address is an RVA like the others. Any step that fails or leaves the file
// gives an empty result.
std::optional<VersionBlock> PeVersionBlock(const Source& file) {
  const auto peOffset = file.Number(0x3C, 4);
  const auto signature = peOffset ? file.Number(*peOffset, 4) : std::nullopt;
  if (!signature || *signature != 0x00004550) return std::nullopt;  // "PE\0\0"
  const std::uint64_t coff = *peOffset + 4;
  const auto sectionCount = file.Number(coff + 2, 2);
  const auto optionalSize = file.Number(coff + 16, 2);
  const std::uint64_t optional = coff + 20;
  const auto magic = file.Number(optional, 2);
  if (!sectionCount || !optionalSize || !magic) return std::nullopt;
  const bool pe32Plus = *magic == 0x20B;
  if (!pe32Plus && *magic != 0x10B) return std::nullopt;
  // The data directories start at 96 bytes into the optional header for PE32 and at 112 for PE32+,
  // whose wider fields push them back. Their count is the 4 bytes just before them.
  const std::uint64_t directories = optional + (pe32Plus ? 112 : 96);
  constexpr std::uint64_t ResourceDirectory = 2;
  const auto directoryCount = file.Number(directories - 4, 4);
  // Entry 2 must both be counted and lie inside the optional header: PE32 needs at least 96 + 24 =
  // 120 bytes of it, PE32+ 136. Otherwise the section table would be read as a directory entry.
  if (!directoryCount || *directoryCount <= ResourceDirectory ||
      directories + (ResourceDirectory + 1) * 8 > optional + *optionalSize)
    return std::nullopt;
  const auto resourceRva = file.Number(directories + ResourceDirectory * 8, 4);
  if (!resourceRva || *resourceRva == 0) return std::nullopt;
  const PeSections sections{optional + *optionalSize, *sectionCount};

  // Type RT_VERSION (16), name VS_VERSION_INFO (1), then the first language.
  constexpr std::uint32_t RtVersion = 16, VersionInfoName = 1;
  // The search starts as if an entry had led to the root directory at offset 0, so each of the
  // three levels goes through the same steps.
  std::optional<ResourceEntry> entry{ResourceEntry{0, true}};
  for (std::optional<std::uint32_t> id :
       {std::optional(RtVersion), std::optional(VersionInfoName), std::optional<std::uint32_t>()}) {
    if (!entry->isDirectory) return std::nullopt;
    const auto directory = RvaToOffset(file, sections, std::uint64_t{*resourceRva} + entry->offset);
    entry = directory ? FindResourceEntry(file, *directory, id) : std::nullopt;
    if (!entry) return std::nullopt;
  }
  // After the language level the entry must lead to data; a directory here would be misread as an
  // address and a size.
  if (entry->isDirectory) return std::nullopt;
  const auto dataEntry = RvaToOffset(file, sections, std::uint64_t{*resourceRva} + entry->offset);
  const auto dataRva = dataEntry ? file.Number(*dataEntry, 4) : std::nullopt;
  const auto dataSize = dataEntry ? file.Number(*dataEntry + 4, 4) : std::nullopt;
  const auto data = dataRva ? RvaToOffset(file, sections, *dataRva) : std::nullopt;
  if (!data || !dataSize) return std::nullopt;
  return file.Bytes(*data, *dataSize);
}

// --- ELF ------------------------------------------------------------------------------

std::optional<VersionBlock> ElfVersionBlock(const Source& file) {
  // Byte 4 of the identification gives the class (1 for 32-bit, 2 for 64-bit) and byte 5 the byte
  // order (1 little, 2 big). Both must be known before any other field can be read, and other
  // values are refused.
  std::uint8_t ident[6];
  if (!file.Read(0, ident, sizeof ident) || std::memcmp(ident,
                                                        "\x7F"
                                                        "ELF",
                                                        4) != 0)
    return std::nullopt;
  const bool is64 = ident[4] == 2;
  const bool big = ident[5] == 2;
  if ((!is64 && ident[4] != 1) || (!big && ident[5] != 1)) return std::nullopt;
  const std::size_t word = is64 ? 8 : 4;
  const auto number = [&](std::uint64_t at, std::size_t n) { return file.Number(at, n, big); };

  const auto tableOffset = number(is64 ? 0x28 : 0x20, word);
  const auto entrySize = number(is64 ? 0x3A : 0x2E, 2);
  auto count = number(is64 ? 0x3C : 0x30, 2);
  auto namesIndex = number(is64 ? 0x3E : 0x32, 2);
  const std::uint64_t minEntrySize = is64 ? 64 : 40;
  // An entry size below that of the standard header would make section read fields of the next
  // entry. The minimum also keeps the later division by *entrySize from dividing by zero.
  if (!tableOffset || !entrySize || !count || !namesIndex || *tableOffset == 0 || *entrySize < minEntrySize)
    return std::nullopt;

  struct Section {
    std::uint64_t name, type, offset, size, link;
  };
  const auto section = [&](std::uint64_t index) -> std::optional<Section> {
    const std::uint64_t at = *tableOffset + index * *entrySize;
    if (!file.Has(at, *entrySize)) return std::nullopt;
    const auto name = number(at, 4), type = number(at + 4, 4);
    const auto offset = number(at + (is64 ? 24 : 16), word), size = number(at + (is64 ? 32 : 20), word);
    const auto link = number(at + (is64 ? 40 : 24), 4);
    if (!name || !type || !offset || !size || !link) return std::nullopt;
    return Section{*name, *type, *offset, *size, *link};
  };

  // Counts too large for the header live in section 0.
  if (*count == 0 || *namesIndex == 0xFFFF) {
    const auto first = section(0);
    if (!first) return std::nullopt;
    if (*count == 0) count = first->size;
    if (*namesIndex == 0xFFFF) namesIndex = first->link;
  }
  // A table cannot have more entries than fit in the file. This bounds the loop even when the
  // count came from the 64-bit size field of section 0.
  if (*count > file.Size() / *entrySize) return std::nullopt;
  const auto names = section(*namesIndex);
  if (!names) return std::nullopt;

  constexpr char Wanted[] = ".fileversion";  // with its null
  constexpr std::uint64_t NoBits = 8;
  for (std::uint64_t i = 0; i < *count; ++i) {
    const auto s = section(i);
    if (!s) return std::nullopt;
    // The comparison includes the null, 13 bytes in all, so a longer name such as ".fileversion2"
    // does not match. A section whose name has fewer bytes left in the name table is skipped, not
    // treated as an error.
    char name[sizeof Wanted];
    if (s->type == NoBits || s->name > names->size || names->size - s->name < sizeof name ||
        !file.Read(names->offset + s->name, name, sizeof name) || std::memcmp(name, Wanted, sizeof name) != 0)
      continue;
    return file.Bytes(s->offset, s->size);
  }
  return std::nullopt;
}

std::optional<VersionBlock> VersionBlockOf(const Source& file) {
  std::uint8_t magic[2];
  if (!file.Read(0, magic, sizeof magic)) return std::nullopt;
  // "MZ" opens the DOS header of a PE file. Everything else goes to the ELF reader, which checks
  // its own signature.
  if (magic[0] == 'M' && magic[1] == 'Z') return PeVersionBlock(file);
  return ElfVersionBlock(file);
}

}  // namespace

std::optional<VersionBlock> VersionBlockOfImage(std::span<const std::uint8_t> image) {
  return VersionBlockOf(MemorySource(image));
}

std::optional<VersionBlock> VersionBlockOfFile(std::uint64_t size, const ImageReader& read) {
  return VersionBlockOf(ReaderSource(size, read));
}

std::optional<std::string> QueryVersionText(std::span<const std::uint8_t> block, std::string_view subBlock) {
  std::optional<Node> node = ParseNode(block, 0, block.size());
  // Each round cuts one key off the path and steps down to that child. The empty key before a
  // leading backslash is skipped, so "\StringFileInfo" and "StringFileInfo" lead to the same node.
  while (node && !subBlock.empty()) {
    const std::size_t split = subBlock.find('\\');
    const std::string_view key = subBlock.substr(0, split);
    subBlock = split == std::string_view::npos ? std::string_view{} : subBlock.substr(split + 1);
    if (!key.empty()) node = FindChild(block, *node, key);
  }
  if (!node) return std::nullopt;
  std::string text;
  std::size_t at = node->valueStart;
  // The result is not checked: a value that fills its node without a closing null still yields the
  // text up to the node's end.
  ReadText(block, at, node->end, text);
  return text;
}

}  // namespace platform
