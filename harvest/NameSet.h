#pragma once
// The names of one folder as Windows compares them (folded by AppendFoldedName), each
// with the name as it was given: a set that keeps its room when cleared, so that filling
// it again for the next folder allocates nothing.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TFoldedNameSet {
 public:
  void Clear();
  // Adds the name; when one that folds alike is there already, it stays alone and Add
  // gives it as it was given (valid until the next call), else "" with added true.
  std::string_view Add(std::string_view name, bool& added);

 private:
  struct Entry {
    std::size_t hash;
    std::uint32_t folded, foldedLength, given, givenLength;  // in text_
    std::uint32_t slot;
  };
  void Grow();

  std::string text_;  // the folded names and the names as given
  std::vector<Entry> entries_;
  std::vector<std::uint32_t> slots_;  // an entry's index + 1, 0 when free; a power of two long
};
