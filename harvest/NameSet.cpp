/*
 * Keeps a set of folded names in an open-addressing hash table. Add writes the folded name to the
 * end of one shared text, then probes the slots: a match takes that tail off again, while a new
 * name gets its given form appended and an entry recorded. Entries hold offsets into the text, so
 * they stay right when it is reallocated.
 */
#include "harvest/NameSet.h"

#include <cstdint>
#include <cstring>

#include "harvest/Markup.h"

namespace {

// A hash of a short text, eight bytes at a time, well mixed into the low bits the table
// uses.
std::size_t HashOf(std::string_view text) {
  std::uint64_t hash = 0x9E3779B97F4A7C15u ^ text.size();
  const auto mix = [&hash](std::uint64_t word) {
    hash = (hash ^ word) * 0xBF58476D1CE4E5B9u;
    hash ^= hash >> 31;
  };
  std::size_t i = 0;
  for (std::uint64_t word; i + 8 <= text.size(); i += 8) {
    std::memcpy(&word, text.data() + i, 8);
    mix(word);
  }
  std::uint64_t tail = 0;
  // The 0 to 7 bytes left over are padded with zeros; the length in the seed keeps "a" apart from
  // "a" with a zero byte after it.
  std::memcpy(&tail, text.data() + i, text.size() - i);
  mix(tail);
  hash *= 0x94D049BB133111EBu;
  return static_cast<std::size_t>(hash ^ (hash >> 32));
}

}  // namespace

void TFoldedNameSet::Clear() {
  // Only the slots in use are zeroed, so this must come before the entries are dropped.
  for (const Entry& entry : entries_) slots_[entry.slot] = 0;
  entries_.clear();
  text_.clear();
}

void TFoldedNameSet::Grow() {
  slots_.assign(slots_.empty() ? 16 : slots_.size() * 2, 0);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    // Entries are known to differ, so the stored hash is enough to place them again.
    std::size_t slot = entries_[i].hash & mask;
    while (slots_[slot] != 0) slot = (slot + 1) & mask;
    slots_[slot] = static_cast<std::uint32_t>(i + 1);
    entries_[i].slot = static_cast<std::uint32_t>(slot);
  }
}

std::string_view TFoldedNameSet::Add(std::string_view name, bool& added) {
  // At most half the slots fill, so a probe always meets a free one: with 16 slots, the ninth name
  // gives 18 > 16 and doubles the table.
  if ((entries_.size() + 1) * 2 > slots_.size()) Grow();
  const std::size_t start = text_.size();
  AppendFoldedName(text_, name);
  const std::string_view folded = std::string_view(text_).substr(start);
  const std::size_t hash = HashOf(folded);
  const std::size_t mask = slots_.size() - 1;
  std::size_t slot = hash & mask;
  for (; slots_[slot] != 0; slot = (slot + 1) & mask) {
    const Entry& entry = entries_[slots_[slot] - 1];
    if (entry.hash == hash && std::string_view(text_).substr(entry.folded, entry.foldedLength) == folded) {
      text_.resize(start);
      added = false;
      return std::string_view(text_).substr(entry.given, entry.givenLength);
    }
  }
  const std::size_t given = text_.size();
  text_.append(name);
  entries_.push_back({hash, static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(given - start),
                      static_cast<std::uint32_t>(given), static_cast<std::uint32_t>(name.size()),
                      static_cast<std::uint32_t>(slot)});
  slots_[slot] = static_cast<std::uint32_t>(entries_.size());
  added = true;
  return {};
}
