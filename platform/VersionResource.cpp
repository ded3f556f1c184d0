#include "platform/VersionResource.h"

#include <algorithm>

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

constexpr std::size_t Align4(std::size_t offset) { return (offset + 3) & ~std::size_t{3}; }

std::uint16_t Word(std::span<const std::uint8_t> block, std::size_t at) {
  return static_cast<std::uint16_t>(block[at] | (block[at + 1] << 8));
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Reads UTF-16LE units from at up to a null or to end; sets at past the null. False when
// no null comes before end.
bool ReadText(std::span<const std::uint8_t> block, std::size_t& at, std::size_t end, std::string& out) {
  constexpr char32_t Replacement = 0xFFFD;
  while (at + 2 <= end) {
    char32_t unit = Word(block, at);
    at += 2;
    if (unit == 0) return true;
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

std::optional<Node> ParseNode(std::span<const std::uint8_t> block, std::size_t at, std::size_t limit) {
  constexpr std::size_t HeaderSize = 6;
  if (at > limit || limit - at < HeaderSize) return std::nullopt;
  const std::size_t length = Word(block, at);
  const std::size_t valueLength = Word(block, at + 2);
  const bool isText = Word(block, at + 4) != 0;
  if (length < HeaderSize || length > limit - at) return std::nullopt;
  Node node;
  node.end = at + length;
  std::size_t keyEnd = at + HeaderSize;
  if (!ReadText(block, keyEnd, node.end, node.key)) return std::nullopt;
  node.valueStart = std::min(Align4(keyEnd), node.end);
  node.childrenStart = Align4(node.valueStart + valueLength * (isText ? 2 : 1));
  return node;
}

bool SameKey(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (fold(a[i]) != fold(b[i])) return false;
  }
  return true;
}

std::optional<Node> FindChild(std::span<const std::uint8_t> block, const Node& parent, std::string_view key) {
  for (std::size_t at = parent.childrenStart; at < parent.end;) {
    const std::optional<Node> child = ParseNode(block, at, parent.end);
    if (!child) return std::nullopt;
    if (SameKey(child->key, key)) return child;
    at = Align4(child->end);
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> QueryVersionText(std::span<const std::uint8_t> block, std::string_view subBlock) {
  std::optional<Node> node = ParseNode(block, 0, block.size());
  while (node && !subBlock.empty()) {
    const std::size_t split = subBlock.find('\\');
    const std::string_view key = subBlock.substr(0, split);
    subBlock = split == std::string_view::npos ? std::string_view{} : subBlock.substr(split + 1);
    if (!key.empty()) node = FindChild(block, *node, key);
  }
  if (!node) return std::nullopt;
  std::string text;
  std::size_t at = node->valueStart;
  ReadText(block, at, node->end, text);
  return text;
}

}  // namespace platform
