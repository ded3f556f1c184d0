// The program's VS_VERSIONINFO block, laid out as in the RT_VERSION resource of a Windows
// program: FileVersion under StringFileInfo\040904E4 (United States, code page 1252), the
// fixed file information with the same number, and the translation 0409/04E4. On ELF
// systems it lives in the section ".fileversion", where FileVersionText looks for it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

constexpr std::string_view FileVersion = QUARNEL_FILE_VERSION;
constexpr std::uint16_t Language = 0x0409;  // United States
constexpr std::uint16_t CodePage = 0x04E4;  // Windows-1252
constexpr std::string_view StringTableKey = "040904E4";

// The four parts of a dotted version; missing parts are 0.
constexpr std::array<std::uint16_t, 4> VersionParts(std::string_view text) {
  std::array<std::uint16_t, 4> parts{};
  std::size_t part = 0;
  for (char c : text) {
    if (c == '.')
      ++part;
    else if (part < parts.size())
      parts[part] = static_cast<std::uint16_t>(parts[part] * 10 + (c - '0'));
  }
  return parts;
}

// Little-endian words, UTF-16 keys, nodes of wLength, wValueLength, wType, key, value and
// children, each aligned to 32 bits.
struct Writer {
  std::array<std::uint8_t, 1024> bytes{};
  std::size_t size = 0;

  constexpr void Word(std::uint16_t value) {
    bytes[size++] = static_cast<std::uint8_t>(value);
    bytes[size++] = static_cast<std::uint8_t>(value >> 8);
  }
  constexpr void Dword(std::uint32_t value) {
    Word(static_cast<std::uint16_t>(value));
    Word(static_cast<std::uint16_t>(value >> 16));
  }
  constexpr void Text(std::string_view ascii) {
    for (char c : ascii) Word(static_cast<std::uint16_t>(c));
    Word(0);
  }
  constexpr void Align() {
    while (size % 4) bytes[size++] = 0;
  }
  // Starts a node; End gives it its length.
  constexpr std::size_t Begin(std::string_view key, std::uint16_t valueLength, bool isText) {
    Align();
    const std::size_t at = size;
    Word(0);
    Word(valueLength);
    Word(isText ? 1 : 0);
    Text(key);
    Align();
    return at;
  }
  constexpr void End(std::size_t at) {
    const std::size_t length = size - at;
    bytes[at] = static_cast<std::uint8_t>(length);
    bytes[at + 1] = static_cast<std::uint8_t>(length >> 8);
  }
};

constexpr Writer BuildBlock() {
  constexpr auto v = VersionParts(FileVersion);
  constexpr std::uint32_t versionMs = std::uint32_t{v[0]} << 16 | v[1], versionLs = std::uint32_t{v[2]} << 16 | v[3];
  constexpr std::uint16_t FixedInfoSize = 52;
  Writer w;
  const std::size_t root = w.Begin("VS_VERSION_INFO", FixedInfoSize, false);
  for (std::uint32_t field :
       {0xFEEF04BDu, 0x00010000u, versionMs, versionLs, versionMs, versionLs, 0x3Fu /* flags mask */, 0u /* flags */,
        0x00040004u /* VOS_NT_WINDOWS32 */, 1u /* VFT_APP */, 0u, 0u, 0u})
    w.Dword(field);

  const std::size_t strings = w.Begin("StringFileInfo", 0, true);
  const std::size_t table = w.Begin(StringTableKey, 0, true);
  const std::size_t version = w.Begin("FileVersion", static_cast<std::uint16_t>(FileVersion.size() + 1), true);
  w.Text(FileVersion);
  w.End(version);
  w.End(table);
  w.End(strings);

  const std::size_t vars = w.Begin("VarFileInfo", 0, true);
  const std::size_t translation = w.Begin("Translation", 4, false);
  w.Word(Language);
  w.Word(CodePage);
  w.End(translation);
  w.End(vars);
  w.End(root);
  return w;
}

constexpr Writer Built = BuildBlock();

template <std::size_t N>
constexpr std::array<std::uint8_t, N> Exactly(const Writer& w) {
  std::array<std::uint8_t, N> out{};
  for (std::size_t i = 0; i < N; ++i) out[i] = w.bytes[i];
  return out;
}

}  // namespace

// External, so that a program holding two copies fails to link; used and retained, so that
// neither compiler nor linker drops it although no code refers to it.
extern const std::array<std::uint8_t, Built.size> QuarnelVersionBlock;
[[gnu::used, gnu::retain, gnu::section(".fileversion")]] alignas(
    4) constinit const std::array<std::uint8_t, Built.size> QuarnelVersionBlock = Exactly<Built.size>(Built);
