/*
 * Reads earlier fragments back into component keys, GUIDs and install paths, and edits a new
 * fragment line by line as it passes. Earlier bytes go from TLineReader through TEarlierScan's
 * scanner to EarlierReader; TFragmentStream then looks its components up by a 128-bit key. Both
 * sides make that key with TComponentKeyMaker and the same tree class, so a change to folding or
 * hashing must reach both. For each line BeginLine, the scanner's callbacks and EndLine run in
 * this order, and Finish comes last. Text waits in hold_, line_ or buffer_ until enough is known
 * to change it, drop it or let it go.
 */
#include "harvest/FragmentStream.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <sstream>

#include "harvest/Fragment.h"
#include "harvest/GuidEx.h"
#include "harvest/Ids.h"
#include "harvest/NameGuid.h"
#include "harvest/Xml.h"
#include "platform/Files.h"

namespace {

constexpr std::string_view GuidPlaceholder = "Guid=\"PUT-GUID-HERE\"";
constexpr std::string_view PlaceholderGuid = "PUT-GUID-HERE";  // its value
constexpr std::size_t GuidValueOffset = 6;                     // after Guid="
// Must stay the length of PlaceholderGuid, 13 characters: EndComponent and ReplaceHeld put a GUID
// over that many bytes. One more would take the closing quote along, one fewer would leave the
// last letter standing behind the GUID.
constexpr std::size_t PlaceholderValueLength = 13;

// Empty text counts as blank too, which EndOutputLine needs to drop a line of which nothing is
// left after a cut.
bool IsBlankText(std::string_view text) {
  for (const char c : text)
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
  return true;
}

std::string_view LeadingBlanks(std::string_view text) {
  // For text of blanks alone the search gives npos, and the minimum turns that into the whole
  // length, so all of it comes back.
  return text.substr(0, std::min(text.find_first_not_of(" \t"), text.size()));
}

std::size_t Utf8Length(char lead) {
  const auto b = static_cast<unsigned char>(lead);
  // A continuation byte in the lead's place counts as one, so the step is never 0 and the matching
  // loop moves on through malformed text as well.
  return b < 0xC0 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
}

// "*" and "?" (one character) within one folded name.
bool NameMatches(std::string_view pattern, std::string_view name) {
  // Only the last "*" is remembered: when the names part ways, that star takes one more character
  // and matching resumes behind it. With "*.dll" and "a.b.dll" the first "." matches, "d" fails
  // against "b", the star grows until it holds "a.b", and ".dll" then fits to the end.
  std::size_t p = 0, n = 0, starP = std::string_view::npos, starN = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      starP = p++;
      starN = n;
    } else if (p < pattern.size() && pattern[p] == '?') {
      ++p;
      n += Utf8Length(name[n]);
    } else if (p < pattern.size() && pattern[p] == name[n]) {
      ++p;
      ++n;
    } else if (starP != std::string_view::npos) {
      p = starP + 1;
      starN += Utf8Length(name[starN]);
      n = starN;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // A "?" or a star at a character cut off at the end of the name may move n beyond its size. The
  // test for equality then makes this no match.
  return p == pattern.size() && n == name.size();
}

bool PathMatches(const std::vector<std::string>& pattern, const std::vector<std::string_view>& names) {
  // reach[j]: the pattern's names so far match the path's first j names.
  constexpr std::size_t Small = 64;
  // Two rows of the table suffice, as each pattern part is worked out from the row before alone.
  // Paths of fewer than 64 names use the arrays on the stack; longer ones need n + 1 places from
  // the vectors.
  std::array<char, Small + 1> smallA{}, smallB{};
  std::vector<char> largeA, largeB;
  const std::size_t n = names.size();
  char* reach = smallA.data();
  char* next = smallB.data();
  if (n >= Small) {
    largeA.assign(n + 1, 0);
    largeB.assign(n + 1, 0);
    reach = largeA.data();
    next = largeB.data();
  }
  std::fill(reach, reach + n + 1, 0);
  reach[0] = 1;
  for (std::size_t k = 0; k < pattern.size(); ++k) {
    const std::string& part = pattern[k];
    if (part == "**") {
      // Any number of folders; at the end, everything inside (one name at least).
      const bool last = k + 1 == pattern.size();
      char any = 0;
      for (std::size_t j = 0; j <= n; ++j) {
        next[j] = static_cast<char>(any | (last ? 0 : reach[j]));
        any = static_cast<char>(any | reach[j]);
      }
    } else {
      next[0] = 0;
      for (std::size_t j = 0; j < n; ++j) next[j + 1] = reach[j] && NameMatches(part, names[j]);
    }
    std::swap(reach, next);
  }
  return reach[n] != 0;
}

// A raw attribute value unescaped; most values hold nothing to unescape.
std::string Unescaped(std::string_view raw) {
  for (const char c : raw)
    if (c == '&' || c == '$' || c == '!') return XmlUnescaped(raw);
  return std::string(raw);
}

// The name a Directory or File element gives its folder or file: LongName, else Name.
std::string ElementName(std::string_view tag) {
  int which = 0;
  return Unescaped(PreferredTagAttribute(tag, "LongName", "Name", which));
}

void AssignUnescaped(std::string& out, std::string_view raw) {
  // Fills the caller's string instead of returning a new one, so a buffer used for file after file
  // keeps its memory. It must unescape just as Unescaped does, or the names of folders and files
  // would be read by different rules.
  for (const char c : raw)
    if (c == '&' || c == '$' || c == '!') {
      out = XmlUnescaped(raw);
      return;
    }
  out.assign(raw);
}

// The name of a Directory's or File's tag from its parts into name: its LongName, else Name.
void AssignElementName(std::string& name, const TFileTagParts& parts) {
  AssignUnescaped(name, parts.HasLongName ? parts.LongName : parts.Name);
}

// A File's name into name: its LongName or Name, else the last part of its Source.
void AssignFileName(std::string& name, const TFileTagParts& parts) {
  AssignElementName(name, parts);
  if (name.empty()) {
    AssignUnescaped(name, parts.Source);
    // "SourceDir\bin\a.dll" has its last separator at 13, so 14 characters go and "a.dll" stays.
    // Without a separator npos + 1 wraps to 0 and nothing is erased.
    name.erase(0, name.find_last_of("\\/") + 1);
  }
}

// The same from the tag; whether it is marked as its component's key path (KeyPath="yes").
std::string FileName(std::string_view tag, bool* keyPath = nullptr) {
  const TFileTagParts parts = FileTagParts(tag);
  if (keyPath) *keyPath = parts.KeyPath;
  std::string name;
  AssignFileName(name, parts);
  return name;
}

// Reads an earlier fragment: the keys and GUIDs of its components, its install paths.
class EarlierReader {
 public:
  EarlierReader(TEarlierFragment& result, const TEarlierParts& parts)
      : result_(result), paths_(parts.Paths), names_(parts.Names), components_(parts.Components) {}

  // Reading copies no text, so where a tag begins and how it is split over lines does not matter
  // here; the scanner still needs both functions to call.
  void StartTagOpened(TElement, std::size_t) {}
  void TagPart(TElement, std::size_t, std::size_t) {}
  void EndTag(TElement element, std::size_t, std::size_t) {
    tree_.Unfollow(element);
    if (element == TElement::kComponent) EndComponent();
    if (element == TElement::kFragment) fragmentEnded_ = true;
  }
  // A </Fragment> was read: the file was not cut short inside its fragment.
  bool FragmentEnded() const { return fragmentEnded_; }
  void StartTagClosed(TElement element, std::string_view tag, bool selfClosing, std::size_t) {
    switch (element) {
      case TElement::kFragment:
        result_.IsFragment = true;
        break;
      case TElement::kDirectoryRef:
      case TElement::kDirectory:
        // A DirectoryRef goes in with an empty name, because Follow only starts a new base for it
        // and uses no name.
        tree_.Follow(element, element == TElement::kDirectory ? ElementName(tag) : std::string(), selfClosing,
                     paths_ ? &result_.Paths : nullptr);
        break;
      case TElement::kComponent: {
        EndComponent();  // one never closed
        inComponent_ = true;
        bool found = false;
        const std::string_view guid = TagAttribute(tag, "Guid", found);
        // Stays empty when the value is no GUID, such as the placeholder. The component is
        // recorded all the same, and ClaimEarlierGuid later refuses the empty text, so nothing
        // false is carried over.
        guid_.clear();
        if (IsGuidText(guid))  // kept in the registry form
          for (const char c : guid) guid_ += c >= 'a' && c <= 'f' ? static_cast<char>(c - 'a' + 'A') : c;
        component_ = {};
        tree_.DirectoryKey(component_.Directory);
        component_.DirectoryShown = tree_.DirectoryShown();
        key_.Begin(component_.Directory);
        if (selfClosing) EndComponent();
        break;
      }
      case TElement::kFile: {
        bool keyPath = false;
        std::string name = FileName(tag, &keyPath);
        // Has to come before the name is moved into component_.Names below.
        if (paths_) result_.Paths.push_back(tree_.PathOf(name, false));
        if (inComponent_ && components_) {
          folded_.clear();
          AppendFoldedName(folded_, name);
          key_.AddFile(folded_, keyPath);
          if (names_) {
            component_.Folded.push_back(folded_);
            component_.Names.push_back(std::move(name));
          }
        }
        break;
      }
      case TElement::kWix:
      case TElement::kOther:
        break;
    }
  }

 private:
  void EndComponent() {
    if (!inComponent_) return;
    inComponent_ = false;
    if (!components_) return;
    const TComponentKey key = key_.Key();
    if (!result_.Guids.emplace(key, guid_).second) return;  // a component twice: the first one counts
    // The index is taken before the component is appended, so it points at the one added next.
    // Guids and ByKey get the same keys together, which lets ClaimEarlierGuid use at() on the one
    // after finding the key in the other.
    result_.ByKey.emplace(key, result_.Components.size());
    result_.Components.push_back(std::move(component_));
  }

  TEarlierFragment& result_;
  bool paths_, names_, components_;
  TFragmentStream::TTree tree_;
  bool inComponent_ = false;
  TEarlierComponent component_;
  TComponentKeyMaker key_;
  std::string guid_, folded_;
  bool fragmentEnded_ = false;
};

// What tells bytes that stand at a fragment's path from a fragment file before they are
// scanned, taken a piece at a time.
class TFragmentLook {
 public:
  void Add(std::string_view bytes) {
    // The first piece may be a lone line feed, one byte long; the next piece then supplies the
    // second byte.
    if (head_.size() < 2) head_.append(bytes.substr(0, 2 - head_.size()));
    empty_ = empty_ && bytes.empty();
    nul_ = nul_ || bytes.find('\0') != std::string_view::npos;
    tag_ = tag_ || bytes.find('<') != std::string_view::npos;
  }
  // Why they cannot be a fragment file: "" when they may be one.
  std::string Text() const {
    const std::string_view head = head_;
    if (empty_) return "it is empty";
    // Asked before the test for NUL bytes, since ASCII characters in UTF-16 hold a NUL as well and
    // would get the vaguer reason. This also catches text without a byte order mark: "<" is 3C 00
    // or 00 3C there.
    if (head.starts_with("\xFF\xFE") || head.starts_with("\xFE\xFF") ||
        (head.size() >= 2 && (head[0] == '\0' || head[1] == '\0')))
      return "it is UTF-16 text, not the windows-1252 text of a fragment";
    if (nul_) return "it holds NUL bytes, which no fragment holds";
    if (!tag_) return "it is not XML";
    return {};
  }

 private:
  std::string head_;  // the first two bytes
  bool empty_ = true, nul_ = false, tag_ = false;
};

std::string NotFragmentText(std::string_view bytes) {
  TFragmentLook look;
  look.Add(bytes);
  return look.Text();
}

}  // namespace

// ---- patterns

TExcludePatterns::TExcludePatterns(const std::vector<std::string>& patterns) {
  for (const std::string& pattern : patterns) {
    std::vector<std::string> names;
    std::size_t from = 0;
    // The bound includes the size so that the name after the last slash is taken too; from then
    // becomes size + 1 and ends the loop. Empty names are skipped, so "/bin//x/" gives "bin" and
    // "x".
    while (from <= pattern.size()) {
      const std::size_t slash = std::min(pattern.find('/', from), pattern.size());
      if (slash > from) {
        std::string name;
        AppendFoldedName(name, std::string_view(pattern).substr(from, slash - from));
        names.push_back(std::move(name));
      }
      from = slash + 1;
    }
    // A pattern of slashes alone, or an empty one, has no names and is dropped; PathMatches would
    // accept it for nothing but a path without names.
    if (!names.empty()) patterns_.push_back(std::move(names));
  }
}

bool TExcludePatterns::Matches(const std::vector<std::string_view>& foldedNames) const {
  for (const std::vector<std::string>& pattern : patterns_)
    if (PathMatches(pattern, foldedNames)) return true;
  return false;
}

bool TExcludePatterns::Matches(std::string_view relativePath) const {
  std::vector<std::string> folded;
  std::size_t from = 0;
  while (from <= relativePath.size()) {
    const std::size_t slash = std::min(relativePath.find('/', from), relativePath.size());
    if (slash > from) {
      folded.emplace_back();
      AppendFoldedName(folded.back(), relativePath.substr(from, slash - from));
    }
    from = slash + 1;
  }
  // The views are made only once folded is complete. While it grows its strings may move, and a
  // view of a short string's characters would then point at freed memory.
  const std::vector<std::string_view> names(folded.begin(), folded.end());
  return Matches(names);
}

// ---- the tree

TFragmentStream::TTree::TTree() { frames_.push_back({0, 0, 0, 0, 0}); }

void TFragmentStream::TTree::OpenRef() {
  // The base moves to the current end of the key, so paths below count from this DirectoryRef and
  // not from what is open around it. Depth starts at 0 again, which RelativeNames relies on.
  frames_.push_back({key_.size(), shown_.size(), key_.size(), shown_.size(), 0});
}

void TFragmentStream::TTree::OpenDirectory(std::string_view name) {
  const Frame& parent = frames_.back();
  // parent is read while the new frame is built, before push_back may move the frames. After this
  // line the reference can dangle, so the code below goes through frames_.back().
  frames_.push_back({key_.size(), shown_.size(), parent.base, parent.shownBase, parent.depth + 1});
  key_ += '\\';
  AppendFoldedName(key_, name);
  // Taken before a "#2" is added, so the patterns see the bare name. For "Bin" inside "\app"
  // keyLength is 4, the key grows to "\app\bin" with 8 characters, and 8 - 4 - 1 leaves 3.
  frames_.back().nameLength = key_.size() - frames_.back().keyLength - 1;
  // Counts how often a folder with this key was opened. The second "\app\bin" becomes
  // "\app\bin#2", which keeps the components of two like-named folders apart; the shown path stays
  // free of the mark.
  const unsigned times = ++opened_[key_];
  if (times > 1) key_.append(1, '#').append(std::to_string(times));
  if (!name.empty()) shown_.append(1, '\\').append(name);
}

void TFragmentStream::TTree::Close() {
  // The root frame stays even when there are more end tags than start tags, so frames_.back() is
  // valid at all times.
  if (frames_.size() == 1) return;
  key_.resize(frames_.back().keyLength);
  shown_.resize(frames_.back().shownLength);
  frames_.pop_back();
}

void TFragmentStream::TTree::Follow(TElement element, std::string_view name, bool selfClosing,
                                    std::vector<TInstallPath>* paths) {
  if (element == TElement::kDirectoryRef) {
    if (!selfClosing) OpenRef();
  } else if (element == TElement::kDirectory) {
    // Listed before the folder is opened: PathOf puts the name below the innermost open directory,
    // which must still be the parent. A self-closing element is never opened, as no end tag will
    // close it.
    if (paths) paths->push_back(PathOf(name, true));
    if (!selfClosing) OpenDirectory(name);
  }
}

void TFragmentStream::TTree::Unfollow(TElement element) {
  if (element == TElement::kDirectory || element == TElement::kDirectoryRef) Close();
}

// Keeps the leading "\" and any "#2", and is empty directly below a DirectoryRef. It serves as
// hash input and as a map key, so TEarlierComponent and the stream must both take it from here.
void TFragmentStream::TTree::DirectoryKey(std::string& key) const { key.assign(key_, frames_.back().base); }

std::string TFragmentStream::TTree::DirectoryShown() const {
  const Frame& frame = frames_.back();
  // Skips the "\" in front of the first name. Directly below a DirectoryRef nothing is shown yet,
  // and shownBase + 1 would lie beyond the end, where substr throws; the minimum prevents that.
  return shown_.substr(std::min(shown_.size(), frame.shownBase + 1));
}

TInstallPath TFragmentStream::TTree::PathOf(std::string_view name, bool folder) const {
  std::string folded;
  AppendFoldedName(folded, name);
  return PathOf(name, folded, folder);
}

TInstallPath TFragmentStream::TTree::PathOf(std::string_view name, std::string_view foldedName, bool folder) const {
  TInstallPath path;
  AssignPathOf(path, name, foldedName, folder);
  return path;
}

void TFragmentStream::TTree::AssignPathOf(TInstallPath& path, std::string_view name, std::string_view foldedName,
                                          bool folder) const {
  const Frame& frame = frames_.back();
  // The paths of the open directories below the DirectoryRef, each name after a "\".
  const std::string_view key = std::string_view(key_).substr(frame.base);
  const std::string_view shown = std::string_view(shown_).substr(frame.shownBase);
  path.Key.clear();
  path.Shown.clear();
  path.Key.reserve(key.size() + foldedName.size() + 1);
  path.Shown.reserve(shown.size() + name.size() + 1);
  if (!key.empty()) path.Key.append(key.substr(1)).append(1, '\\');
  path.Key.append(foldedName);
  if (!shown.empty()) path.Shown.append(shown.substr(1)).append(1, '\\');
  path.Shown.append(name);
  // The "\" at the end keeps a folder's path from being equal to that of a file with the same
  // name. With "App" and "Bin" open, file "A.dll" gets the key "app\bin\a.dll" and folder "X" gets
  // "app\bin\x\".
  if (folder) {
    path.Key += '\\';
    path.Shown += '\\';
  }
}

void TFragmentStream::TTree::RelativeNames(std::vector<std::string_view>& names) const {
  names.clear();
  const std::string_view key = key_;
  for (std::size_t i = 1; i < frames_.size(); ++i) {
    const Frame& frame = frames_[i];
    // Leaves out frames of an outer DirectoryRef and depths 0 and 1: the first Directory below the
    // DirectoryRef is the top folder, and patterns count from inside it. With App\bin open the
    // names are just "bin". The views point into key_ and hold until the tree changes.
    if (frame.base != frames_.back().base || frame.depth < 2) continue;
    if (frame.nameLength > 0) names.push_back(key.substr(frame.keyLength + 1, frame.nameLength));
  }
}

// ---- the earlier fragment

namespace {

std::uint64_t Load64(const char* at) {
  std::uint64_t value = 0;
  // A copy, since the address may not be aligned for a 64-bit read. The value comes in the
  // machine's byte order, so the hashes are not the same on machines of the other order.
  std::memcpy(&value, at, sizeof value);
  return value;
}

// by must lie between 1 and 63: with 0 the right shift would be by 64 bits, which is undefined.
std::uint64_t Rotated(std::uint64_t value, int by) { return value << by | value >> (64 - by); }

std::uint64_t Mixed(std::uint64_t k) {
  k ^= k >> 33;
  k *= 0xff51afd7ed558ccdULL;
  k ^= k >> 33;
  k *= 0xc4ceb9fe1a85ec53ULL;
  return k ^ k >> 33;
}

// A 128-bit hash of bytes (after MurmurHash3's x64 128-bit form).
void Hash128(std::string_view bytes, std::uint64_t& high, std::uint64_t& low) {
  constexpr std::uint64_t c1 = 0x87c37b91114253d5ULL, c2 = 0x4cf5ad432745937fULL;
  std::uint64_t h1 = 0x9368e53c2f6af274ULL, h2 = 0x586dcd208f7cd3fdULL;
  const char* at = bytes.data();
  const std::size_t blocks = bytes.size() / 16;
  for (std::size_t i = 0; i < blocks; ++i, at += 16) {
    std::uint64_t k1 = Load64(at), k2 = Load64(at + 8);
    k1 *= c1;
    k1 = Rotated(k1, 31);
    k1 *= c2;
    h1 ^= k1;
    h1 = Rotated(h1, 27) + h2;
    h1 = h1 * 5 + 0x52dce729;
    k2 *= c2;
    k2 = Rotated(k2, 33);
    k2 *= c1;
    h2 ^= k2;
    h2 = Rotated(h2, 31) + h1;
    h2 = h2 * 5 + 0x38495ab5;
  }
  std::uint64_t k1 = 0, k2 = 0;
  const std::size_t tail = bytes.size() % 16;
  // at has moved past the whole blocks, and the rest is gathered from its last byte down. With 10
  // bytes left k2 takes bytes 9 and 8, and k1 takes 7 to 0, so byte 0 ends up lowest.
  for (std::size_t i = tail; i > 8; --i) k2 = k2 << 8 | static_cast<unsigned char>(at[i - 1]);
  for (std::size_t i = std::min<std::size_t>(tail, 8); i > 0; --i) k1 = k1 << 8 | static_cast<unsigned char>(at[i - 1]);
  if (tail > 8) {
    k2 *= c2;
    k2 = Rotated(k2, 33);
    h2 ^= k2 * c1;
  }
  if (tail > 0) {
    k1 *= c1;
    k1 = Rotated(k1, 31);
    h1 ^= k1 * c2;
  }
  // The length goes in because the tail is padded with zeros: without it, a name and the same name
  // with a NUL byte appended would hash alike.
  h1 ^= bytes.size();
  h2 ^= bytes.size();
  h1 += h2;
  h2 += h1;
  h1 = Mixed(h1);
  h2 = Mixed(h2);
  h1 += h2;
  h2 += h1;
  high = h1;
  low = h2;
}

}  // namespace

void TComponentKeyMaker::Begin(std::string_view directory) {
  // Starts a component afresh and must come before its files are added; sums, count and names of
  // the component before would otherwise run into this key.
  Hash128(directory, directoryHigh_, directoryLow_);
  sumHigh_ = sumLow_ = count_ = 0;
  first_.clear();
  keyPath_.clear();
}

void TComponentKeyMaker::AddFile(std::string_view foldedName, bool keyPath) {
  if (count_ == 0) first_.assign(foldedName);
  // The first file marked as key path wins; later marks change nothing.
  if (keyPath && keyPath_.empty()) keyPath_.assign(foldedName);
  std::uint64_t high = 0, low = 0;
  Hash128(foldedName, high, low);
  // A sum: the same for the names in any order.
  sumHigh_ += high;
  // Adding also keeps a name that occurs twice, where an XOR would cancel it out, and the count
  // sets such lists further apart.
  sumLow_ += low;
  ++count_;
}

// If no file is marked, the first one added stands in for the key path, so in that case the order
// of the files does count. A component without files has an empty key path.
TComponentKey TComponentKeyMaker::Key() const { return KeyWith(keyPath_.empty() && count_ > 0 ? first_ : keyPath_); }

TComponentKey TComponentKeyMaker::KeyWith(std::string_view keyPath) const {
  // Folder and key path go in as hashes of fixed width, so no separators are needed and text
  // cannot shift from one part to the other. Order and number of these parts make up the key: all
  // keys that are to be compared must be built here.
  std::array<std::uint64_t, 7> parts{directoryHigh_, directoryLow_, sumHigh_, sumLow_, count_, 0, 0};
  Hash128(keyPath, parts[5], parts[6]);
  TComponentKey key;
  Hash128(std::string_view(reinterpret_cast<const char*>(parts.data()), sizeof parts), key.High, key.Low);
  return key;
}

TComponentKey ComponentKey(std::string_view directory, const std::vector<std::string>& foldedNames,
                           std::string_view keyPath) {
  TComponentKeyMaker maker;
  maker.Begin(directory);
  for (const std::string& name : foldedNames) maker.AddFile(name, false);
  return maker.KeyWith(keyPath);
}

struct TLineReader::File {
  platform::FileReader in;
  bool failed = false;  // it did not open, or a read failed
};

TLineReader::TLineReader(const std::string& path) {
  const platform::PathKind kind = platform::KindOfPath(path);
  kind_ = kind;
  exists_ = kind != platform::PathKind::kNone;
  // Other kinds leave file_ null, so Readable() and Next() say no without opening anything;
  // opening a FIFO could wait for a writer without end.
  if (kind != platform::PathKind::kFile) return;
  file_ = std::make_unique<File>();
  error_ = file_->in.Open(path);
  file_->failed = static_cast<bool>(error_);
}

// Stands here, where File is a complete type, because the unique_ptr has to delete it.
TLineReader::~TLineReader() = default;

bool TLineReader::Readable() const { return file_ && !file_->failed; }

bool TLineReader::Next(std::string_view& line) {
  constexpr std::size_t Piece = 1 << 16;
  if (!Readable()) return false;
  // searched remembers how far no line feed was found, so a long line is not searched from its
  // start again after each piece.
  for (std::size_t searched = from_;;) {
    const std::size_t end = buffer_.find('\n', searched);
    if (end != std::string::npos) {
      line = std::string_view(buffer_).substr(from_, end + 1 - from_);
      from_ = end + 1;
      return true;
    }
    if (atEnd_) {
      if (from_ == buffer_.size()) return false;
      line = std::string_view(buffer_).substr(from_);
      from_ = buffer_.size();
      return true;
    }
    // Removing the lines already given keeps the buffer down to one unfinished line and a new
    // piece. It also makes the view from the call before invalid, so callers must be done with a
    // line before they ask for the next.
    buffer_.erase(0, from_);
    from_ = 0;
    searched = buffer_.size();
    buffer_.resize(searched + Piece);
    std::error_code error;
    const std::size_t read = file_->in.Read(buffer_.data() + searched, Piece, error);
    buffer_.resize(searched + read);
    if (error) {
      error_ = error;
      // A failed read ends the lines just as the end of the file does. Callers tell the two apart
      // by Readable(), which is false from now on; the unfinished line is not given out.
      file_->failed = true;
      return false;
    }
    // Goes round once more, so that a last line without a line feed is still given. "a\nb" comes
    // as "a\n", then "b", then false.
    if (read == 0) atEnd_ = true;
  }
}

bool PieceHoldsProduct(std::string_view piece, bool last) { return HoldsTag(piece, "<Product", last); }

struct TEarlierScan::Reader {
  Reader(TEarlierFragment& result, const TEarlierParts& parts) : reader(result, parts) {}
  TMarkupScanner scanner;
  EarlierReader reader;
};

TEarlierScan::TEarlierScan(TEarlierFragment& result, const TEarlierParts& parts)
    : result_(result), reader_(std::make_unique<Reader>(result, parts)) {
  result_.Exists = true;
}

TEarlierScan::~TEarlierScan() = default;

bool TEarlierScan::FragmentEnded() const { return reader_->reader.FragmentEnded(); }

void TEarlierScan::Line(std::string_view bytes) {
  const bool ascii =
      std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  // ASCII bytes are the same in windows-1252 and UTF-8, so most lines can be scanned where they
  // stand. The scanner lives as long as this object, since a tag may run on over several lines.
  if (!ascii) decoded_ = DecodeFragment(bytes);
  reader_->scanner.Scan(ascii ? bytes : std::string_view(decoded_), reader_->reader);
}

namespace {

TEarlierFragment ReadEarlier(const std::string& path, const TEarlierParts& parts, bool bytes) {
  TEarlierFragment result;
  TLineReader file(path);
  result.Exists = file.Exists();
  if (!file.Exists()) return result;
  if (!file.Regular()) {  // nothing to read (a pipe would never end)
    result.Unreadable = file.Kind() == platform::PathKind::kFolder
                            ? "it is a folder"
                            : "it is no regular file but a FIFO, a device or a socket";
    return result;
  }
  TFragmentLook look;
  bool ended = false;
  {
    TEarlierScan scan(result, parts);
    std::string_view line;
    while (file.Next(line)) {
      // line.back() is allowed because Next gives no empty line. Only the last line of a file can
      // lack its line feed, which is how the end of the text is recognised.
      if (!result.HoldsProduct) result.HoldsProduct = PieceHoldsProduct(line, line.back() != '\n');
      look.Add(line);
      scan.Line(line);
      if (bytes) result.Bytes.append(line);
    }
    ended = scan.FragmentEnded();
  }
  if (!file.Readable()) {
    // A fresh result is returned so that nothing from the half that was read, neither components
    // nor paths, counts as the earlier state.
    TEarlierFragment failed;
    failed.Unreadable = "reading it failed: " + file.Error().message();
    return failed;
  }
  // Bytes that cannot be a fragment count as not scanned.
  result.Unreadable = look.Text();
  if (!result.Unreadable.empty()) result.IsFragment = false;
  // Each test asks whether a reason is set already, so the first and most basic one is reported.
  if (result.Unreadable.empty() && !result.IsFragment) result.Unreadable = "it holds no <Fragment> element";
  if (result.Unreadable.empty() && !ended) result.Unreadable = "it ends inside its <Fragment> element (cut short)";
  // A fragment that was cut short keeps the paths it showed, though it loses its components below;
  // what is no fragment at all loses its paths as well.
  if (!result.IsFragment) result.Paths.clear();
  if (!result.Unreadable.empty()) {  // its components are not known: all get new GUIDs
    result.Guids.clear();
    result.Components.clear();
    result.ByKey.clear();
  }
  return result;
}

}  // namespace

TEarlierFragment ReadEarlierFragment(const std::string& path, bool forCheck) {
  return ReadEarlier(path, {true, forCheck, forCheck}, forCheck);
}

TEarlierFragment ReadEarlierGuids(const std::string& path, bool withNames) {
  return ReadEarlier(path, {true, withNames, false}, false);
}

TEarlierFragment ParseEarlierFragment(std::string bytes, bool forCheck) {
  TEarlierFragment result;
  result.Exists = true;
  const bool ascii =
      std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  const std::string decoded = ascii ? std::string() : DecodeFragment(bytes);
  TMarkupScanner scanner;
  EarlierReader reader(result, {true, forCheck, forCheck});
  // Bytes that cannot be a fragment are not scanned at all, whereas ReadEarlier only learns this
  // after the lines went by. The results and the order of reasons must stay the same in both
  // functions.
  result.Unreadable = NotFragmentText(bytes);
  if (result.Unreadable.empty()) scanner.Scan(ascii ? std::string_view(bytes) : std::string_view(decoded), reader);
  if (result.Unreadable.empty() && !result.IsFragment) result.Unreadable = "it holds no <Fragment> element";
  if (result.Unreadable.empty() && !reader.FragmentEnded())
    result.Unreadable = "it ends inside its <Fragment> element (cut short)";
  if (!result.IsFragment) result.Paths.clear();
  if (!result.Unreadable.empty()) {  // its components are not known: all get new GUIDs
    result.Guids.clear();
    result.Components.clear();
    result.ByKey.clear();
  }
  if (forCheck) result.Bytes = std::move(bytes);
  return result;
}

// ---- the stream

TFragmentStream::TFragmentStream(const TStreamChoices& choices, const TEarlierFragment* earlier,
                                 const std::vector<std::string>& componentRefs)
    : choices_(choices),
      earlier_(earlier && earlier->IsFragment ? earlier : nullptr),
      componentRefs_(componentRefs),
      refsAtStart_(componentRefs.size()),
      excluding_(choices.Exclusions && !choices.Exclusions->Empty()) {}

bool TFragmentStream::FollowsTree() const {
  // If none of these is chosen the scanner does not run and lines go straight through. A new
  // choice that acts on tags has to be added here, or its code is never reached.
  return choices_.KeepGuids || excluding_ || !choices_.ComponentGroupId.empty() || choices_.CollectPaths ||
         choices_.StableIds;
}

namespace {

// The front end's rewriting with the lines collected.
class TCollectedLines final : public TLineTarget {
 public:
  TCollectedLines(const TLineRewrite& rewrite, std::vector<std::string>& out) : rewrite_(rewrite), out_(out) {}
  void Put(std::string_view line, bool rewrite) override {
    if (rewrite)
      out_.push_back(rewrite_(line));
    else
      out_.emplace_back(line);
  }

 private:
  const TLineRewrite& rewrite_;
  std::vector<std::string>& out_;
};

}  // namespace

void TFragmentStream::Line(std::string_view line, const TLineRewrite& rewrite, std::vector<std::string>& out) {
  // The target lives only for this call. target_ points at it afterwards too, which is why
  // BeginLine and Finish set it anew before anything goes out.
  TCollectedLines target(rewrite, out);
  Line(line, target);
}

void TFragmentStream::Finish(const TLineRewrite& rewrite, std::vector<std::string>& out) {
  TCollectedLines target(rewrite, out);
  Finish(target);
}

void TFragmentStream::Line(std::string_view line, TLineTarget& target) {
  BeginLine(line, target);
  if (FollowsTree()) scanner_.Scan(line, *this);
  EndLine();
}

void TFragmentStream::BeginLine(std::string_view line, TLineTarget& target) {
  target_ = &target;
  // Only a view of the caller's line; EndLine clears it, so whatever must outlive the call has to
  // be copied by then. copied_ counts how much of it has been taken or cut.
  raw_ = line;
  copied_ = 0;
}

void TFragmentStream::EndLine() {
  // True if nothing of this line was taken or cut and nothing from lines before is waiting. Each
  // condition matters: without the test for holding_ or buffering_, for instance, this line would
  // overtake text that belongs before it.
  const bool asItCame =
      !FollowsTree() || (copied_ == 0 && line_.empty() && !lineCut_ && !holding_ && !buffering_ && !cuttingFile_);
  if (asItCame) {
    Emit(raw_);  // the line as it came, the usual case
    raw_ = {};
    return;
  }
  CopyTo(raw_.size());
  raw_ = {};
  if (holding_)
    hold_ += '\n';
  else
    EndOutputLine();
}

void TFragmentStream::Finish(TLineTarget& target) {
  target_ = &target;
  // A component still held gets its id and GUID before what is held goes out.
  if (inComponent_ && choices_.StableIds) {
    // raw_ is empty by now. Passing copied_ as both places makes CopyTo do nothing, so only the
    // held text is finished.
    StableEndTag(TElement::kComponent, copied_, copied_);
    if (!holding_ && !line_.empty()) EndOutputLine();
  }
  if (holding_) {
    holding_ = false;
    // EndOutputLine ends the line itself, so a line feed left at the end of the held text would
    // give an empty line too many.
    if (!hold_.empty() && hold_.back() == '\n') hold_.pop_back();
    line_ += hold_;
    hold_.clear();
    EndOutputLine();
  }
  if (inComponent_ && !choices_.StableIds) EndComponent(copied_);
  if (choices_.KeepGuids) CountChanges();
}

void TFragmentStream::CopyTo(std::size_t at) {
  // Places only move forward, so handlers may ask for the same stretch twice without doubling it.
  // Text inside an excluded File is passed over, but still counts as taken.
  if (at <= copied_) return;
  const std::string_view part = raw_.substr(copied_, at - copied_);
  if (cuttingFile_)
    lineCut_ = true;
  else if (holding_)
    hold_.append(part);
  else
    line_.append(part);
  copied_ = at;
}

void TFragmentStream::EndOutputLine() {
  // A line is dropped only if something was cut from it and just blanks remain, such as the
  // indentation of an excluded File. Blank lines that came in blank go out again.
  if (!(lineCut_ && IsBlankText(line_))) {
    if (buffering_)
      Buffer(line_);
    else
      Emit(line_);
  }
  line_.clear();
  lineCut_ = false;
}

void TFragmentStream::Buffer(const std::string& line) {
  // Strings of earlier components are reused to save allocations, so buffer_ may hold more lines
  // than are valid. The count is buffered_, never buffer_.size().
  if (buffered_ < buffer_.size())
    buffer_[buffered_].assign(line);
  else
    buffer_.push_back(line);
  ++buffered_;
}

void TFragmentStream::LetComponentGo() {
  buffering_ = false;
  // line_, not yet ended, stays where it is and follows these lines later, so the order is kept.
  for (std::size_t i = 0; i < buffered_; ++i) Emit(buffer_[i]);
  buffered_ = 0;
}

void TFragmentStream::StartTagOpened(TElement element, std::size_t at) {
  if (choices_.StableIds) return StableTagOpened(element, at);
  if (element == TElement::kComponent) {
    CopyTo(at);
    if (inComponent_) EndComponent(at);                      // a component that was never closed
    if (excluding_ && !IsBlankText(line_)) EndOutputLine();  // the component begins a line of its own
    inComponent_ = true;
    // The key needs all files of the component, so its lines wait until its end, but only if there
    // are earlier components to match. With exclusions alone they wait just until the first file
    // that stays.
    holdWhole_ = choices_.KeepGuids && earlier_ && !earlier_->Components.empty();
    buffering_ = excluding_ || holdWhole_;
    keptFiles_ = excludedFiles_ = 0;
    placeholder_ = false;
    if (choices_.KeepGuids) {
      tree_.DirectoryKey(componentDirectory_);
      componentKey_.Begin(componentDirectory_);
    }
    componentNames_.clear();
    componentFolded_.clear();
  } else if (element == TElement::kFile && excluding_ && !cuttingFile_) {
    // Must run before holding_ is set, so that the text in front of the tag goes to line_. The tag
    // itself is held because its name, and with it the verdict of the patterns, is known only when
    // the tag closes.
    CopyTo(at);
    holding_ = true;
    hold_.clear();
  }
}

void TFragmentStream::TagPart(TElement element, std::size_t from, std::size_t to) {
  if (choices_.StableIds) return;
  if (element != TElement::kComponent || !choices_.KeepGuids || placeholder_) return;
  const std::size_t at = raw_.substr(0, to).find(GuidPlaceholder, from);
  if (at == std::string_view::npos) return;
  placeholder_ = true;
  if (!holdWhole_) return;  // the rewriting gives it a new GUID
  // Its place, for the earlier GUID once the component's files are known.
  CopyTo(at + GuidValueOffset);
  // The index line_ will get once it is buffered. If the component ends on this same line,
  // guidLine_ still equals buffered_, and EndComponent looks in line_ instead.
  guidLine_ = buffered_;
  guidAt_ = line_.size();
}

void TFragmentStream::StartTagClosed(TElement element, std::string_view tag, bool selfClosing, std::size_t end) {
  StartTagClosed(element, tag, NamedTagParts(element, tag), selfClosing, end);
}

void TFragmentStream::StartTagClosed(TElement element, std::string_view tag, const TFileTagParts& parts,
                                     bool selfClosing, std::size_t end) {
  // A DirectoryRef takes the common way below, which opens it in the tree. A Directory must not:
  // StableTagClosed opens it itself, after working out its id from the path.
  if (choices_.StableIds && element != TElement::kDirectoryRef && element != TElement::kFragment)
    return StableTagClosed(element, tag, parts, selfClosing, end);
  switch (element) {
    case TElement::kDirectoryRef:
    case TElement::kDirectory:
      fileName_.clear();
      if (element == TElement::kDirectory) AssignElementName(fileName_, parts);
      tree_.Follow(element, fileName_, selfClosing, choices_.CollectPaths ? &paths_ : nullptr);
      break;
    case TElement::kComponent:
      if (selfClosing) EndComponent(end);
      break;
    case TElement::kFile: {
      if (cuttingFile_) break;  // a File inside an excluded one
      const bool needName = excluding_ || choices_.CollectPaths || choices_.KeepGuids;
      const bool keyPath = parts.KeyPath;
      fileName_.clear();
      if (needName) AssignFileName(fileName_, parts);
      const std::string& name = fileName_;
      bool excluded = false;
      if (excluding_) {
        tree_.RelativeNames(names_);
        folded_.clear();
        AppendFoldedName(folded_, name);
        // names_ now holds a view of folded_, so folded_ must not change before Matches has run.
        names_.push_back(folded_);
        excluded = choices_.Exclusions->Matches(names_);
      }
      if (holding_) {
        holding_ = false;
        if (excluded) {
          // Jumping ahead without CopyTo is what cuts the tag. If the File has an end tag,
          // everything up to it is cut as well, by way of cuttingFile_.
          copied_ = end;
          lineCut_ = true;
          cuttingFile_ = !selfClosing;
          hold_.clear();
        } else {
          ReleaseHold();  // the held text goes out as it stood
          CopyTo(end);
        }
      }
      if (excluded) {
        ++excludedFiles_;
        break;
      }
      ++keptFiles_;
      const bool keyed = inComponent_ && choices_.KeepGuids;
      if (!excluding_ && (keyed || choices_.CollectPaths)) {  // else folded already to match the patterns
        folded_.clear();
        AppendFoldedName(folded_, name);
      }
      if (choices_.CollectPaths) paths_.push_back(tree_.PathOf(name, folded_, false));
      if (keyed) {
        componentKey_.AddFile(folded_, keyPath);
        // The key needs only the hashes of the names; the names themselves are kept for the lists
        // of added and removed files that CountChanges makes.
        if (choices_.CollectPaths) {
          componentFolded_.push_back(folded_);
          if (holdWhole_) componentNames_.push_back(name);
        }
      }
      if (buffering_ && !holdWhole_) LetComponentGo();  // a file stays, and so does its component
      break;
    }
    case TElement::kFragment:
    case TElement::kWix:
    case TElement::kOther:
      break;
  }
}

void TFragmentStream::EndTag(TElement element, std::size_t begin, std::size_t end) {
  if (choices_.StableIds && (element == TElement::kComponent || element == TElement::kFile))
    return StableEndTag(element, begin, end);
  switch (element) {
    case TElement::kDirectory:
    case TElement::kDirectoryRef:
      tree_.Unfollow(element);
      break;
    case TElement::kFile:
      if (cuttingFile_) {
        cuttingFile_ = false;
        copied_ = end;
        lineCut_ = true;
      }
      break;
    case TElement::kComponent:
      EndComponent(end);
      break;
    case TElement::kFragment:
      if (!choices_.ComponentGroupId.empty() && !groupWritten_) {
        CopyTo(begin);
        if (inComponent_) EndComponent(begin);
        if (!IsBlankText(line_)) EndOutputLine();  // the group goes on lines of its own
        WriteComponentGroup();
      }
      break;
    case TElement::kWix:
    case TElement::kOther:
      break;
  }
}

void TFragmentStream::EndComponent(std::size_t end) {
  if (!inComponent_) return;
  inComponent_ = false;
  // A component that had no files from the start has excludedFiles_ 0 and therefore stays.
  if (buffering_ && keptFiles_ == 0 && excludedFiles_ > 0) {
    // Every file was left out: so is the component, with its lines.
    buffering_ = false;
    buffered_ = 0;
    // May be cleared whole, because StartTagOpened made the component begin on a line of its own:
    // no text from before it is in there.
    line_.clear();
    copied_ = std::max(copied_, end);
    lineCut_ = true;
    return;
  }
  if (buffering_) CopyTo(end);
  // A component that came with a GUID of its own is left alone and counts neither as kept nor as
  // unkept.
  if (choices_.KeepGuids && placeholder_) {
    bool kept = false;
    if (holdWhole_) {
      const std::string guid = ClaimEarlierGuid(componentKey_.Key());
      if (!guid.empty()) {
        std::string& line = guidLine_ < buffered_ ? buffer_[guidLine_] : line_;
        line.replace(guidAt_, PlaceholderValueLength, guid);
        kept = true;
      }
    }
    if (kept)
      ++kept_;
    else
      unkept_.push_back({componentDirectory_, holdWhole_ ? tree_.DirectoryShown() : std::string(),
                         std::move(componentNames_), std::move(componentFolded_)});
    componentNames_.clear();
    componentFolded_.clear();
  }
  if (buffering_) LetComponentGo();
}

std::string TFragmentStream::ClaimEarlierGuid(const TComponentKey& key) {
  if (!earlier_) return {};
  const auto it = earlier_->ByKey.find(key);
  if (it == earlier_->ByKey.end()) return {};
  const std::string& guid = earlier_->Guids.at(key);
  // A GUID that a component before kept goes to none after it.
  const bool claimed = claimed_.count(guid) || (choices_.ClaimedGuids && choices_.ClaimedGuids->count(guid));
  // The insertion comes last on purpose. A component refused for an empty or claimed GUID stays
  // out of matched_, so CountChanges still finds it among those left over; one matched before is
  // refused too.
  if (guid.empty() || claimed || !matched_.insert(it->second).second) return {};
  claimed_.insert(guid);
  keptTexts_.push_back(guid);
  return guid;
}

// Per directory: as many unkept components as the earlier fragment left unmatched there
// have changed, the rest are new; the earlier ones beyond are gone.
void TFragmentStream::CountChanges() {
  if (counted_) return;
  counted_ = true;
  struct TDirectory {
    std::string shown;
    std::size_t before = 0, now = 0;
    // Pointers into unkept_ and the earlier fragment, so neither may change until the lists are
    // made; unkept_ is cleared only at the end.
    std::vector<const std::vector<std::string>*> oldNames, oldFolded, newNames, newFolded;
  };
  std::unordered_map<std::string, TDirectory> directories;
  std::vector<std::string> order;  // the directories in the order of this fragment
  for (const TUnkept& component : unkept_) {
    auto [it, added] = directories.try_emplace(component.directory);
    if (added) order.push_back(component.directory);
    TDirectory& directory = it->second;
    directory.shown = component.shown;
    ++directory.now;
    directory.newNames.push_back(&component.names);
    directory.newFolded.push_back(&component.folded);
  }
  std::size_t earlierLeft = 0;
  if (earlier_)
    for (std::size_t i = 0; i < earlier_->Components.size(); ++i) {
      if (matched_.count(i)) continue;
      // Counted before the folder is looked up, so that components in folders without any unkept
      // new ones are included in gone_.
      ++earlierLeft;
      const TEarlierComponent& component = earlier_->Components[i];
      const auto it = directories.find(component.Directory);
      if (it == directories.end()) continue;
      ++it->second.before;
      it->second.oldNames.push_back(&component.Names);
      it->second.oldFolded.push_back(&component.Folded);
    }
  changed_ = 0;
  for (const std::string& key : order) {
    const TDirectory& directory = directories[key];
    // With 3 left over before and 2 unkept now, 2 count as changed, none as new and 1 as gone.
    const std::size_t changed = std::min(directory.before, directory.now);
    changed_ += changed;
    if (changed == 0 || !choices_.CollectPaths) continue;
    // The names on one side that the other lacks, compared without case.
    const auto missing = [](const auto& names, const auto& folded, const auto& otherFolded) {
      // With a.dll and b.dll before and a.dll and c.dll now, the first call gives c.dll as added
      // and the second b.dll as removed. Comparison is by folded name, the result has the names as
      // written.
      std::unordered_set<std::string> others;
      for (const auto* list : otherFolded) others.insert(list->begin(), list->end());
      std::vector<std::string> result;
      for (std::size_t c = 0; c < names.size(); ++c)
        for (std::size_t n = 0; n < names[c]->size() && n < folded[c]->size(); ++n)
          if (!others.count((*folded[c])[n])) result.push_back((*names[c])[n]);
      return result;
    };
    changes_.push_back({directory.shown, missing(directory.newNames, directory.newFolded, directory.oldFolded),
                        missing(directory.oldNames, directory.oldFolded, directory.newFolded)});
  }
  // Neither difference can fall below 0: per folder the changed ones are at most those before and
  // at most those now, so their sum exceeds neither total.
  new_ = unkept_.size() - changed_;
  gone_ = earlierLeft - changed_;
  unkept_.clear();
}

void TFragmentStream::WriteComponentGroup() {
  groupWritten_ = true;
  // line_ holds at most the blanks before the Fragment's end tag here, as other text was ended as
  // a line before. Two blanks there give the group an indentation of six.
  const std::string indent = std::string(LeadingBlanks(line_)) + "    ";
  const std::string& id = choices_.ComponentGroupId;
  if (componentRefs_.size() == refsAtStart_) {
    EmitAsItStands(indent + "<ComponentGroup Id=\"" + id + "\" />");
    return;
  }
  EmitAsItStands(indent + "<ComponentGroup Id=\"" + id + "\">");
  // The caller's list may already have held references when this stream was made; only those added
  // since belong in this group.
  for (std::size_t i = refsAtStart_; i < componentRefs_.size(); ++i) {
    const std::string& ref = componentRefs_[i];
    EmitAsItStands(indent + "    " + ref.substr(LeadingBlanks(ref).size()));
  }
  EmitAsItStands(indent + "</ComponentGroup>");
}

// ---- stable ids

namespace {

// Replaces the value of the tag's attribute (the tag standing at `at` in text) by value.
void ReplaceAttribute(std::string& text, std::size_t at, std::string_view name, std::string_view value) {
  bool found = false;
  const std::string_view tag(text.data() + at, text.size() - at);
  const std::string_view old = TagAttribute(tag, name, found);
  if (!found) return;
  // old is a view into text, so the distance of the two pointers is its place. It is worked out
  // before replace runs and changes the text under both.
  text.replace(at + static_cast<std::size_t>(old.data() - tag.data()), old.size(), value);
}

}  // namespace

void TFragmentStream::ReplaceHeld(std::size_t at, std::size_t length, std::string_view value) {
  // npos marks an attribute that is missing or must not change, and then nothing happens. The
  // length is compared by subtraction, which cannot overflow once at is known to be within the
  // text.
  if (at != std::string::npos && at <= hold_.size() && length <= hold_.size() - at) hold_.replace(at, length, value);
}

void TFragmentStream::ReleaseHold() {
  holding_ = false;
  std::size_t from = 0;
  // A held tag may span lines. Each line feed in it ends an output line, and what follows the last
  // one stays in line_, where the rest of the input line is added.
  for (std::size_t nl; (nl = hold_.find('\n', from)) != std::string::npos; from = nl + 1) {
    line_.append(hold_, from, nl - from);
    EndOutputLine();
  }
  line_.append(hold_, from);
  hold_.clear();
}

void TFragmentStream::StableTagOpened(TElement element, std::size_t at) {
  if (cuttingFile_) return;
  switch (element) {
    case TElement::kDirectory:
      CopyTo(at);
      holding_ = true;
      hold_.clear();
      break;
    case TElement::kComponent:
      CopyTo(at);
      if (inComponent_) StableEndTag(TElement::kComponent, at, at);  // one never closed
      if (!IsBlankText(line_)) EndOutputLine();                      // the component begins a line of its own
      componentIndent_ = line_;
      // componentHeld_ stays true while the component's own start tag waits in hold_. The first
      // file that stays gives it its id and GUID.
      inComponent_ = componentHeld_ = true;
      fileSeen_ = false;
      keptFiles_ = excludedFiles_ = 0;
      holding_ = true;
      hold_.clear();
      break;
    case TElement::kFile:
      CopyTo(at);
      // With a held component the File's text joins it in hold_, behind the start tag and the
      // blanks between. Otherwise the hold begins here and fileAt_ is 0.
      if (!holding_) {
        holding_ = true;
        hold_.clear();
      }
      fileAt_ = hold_.size();
      break;
    default:
      break;
  }
}

const std::string& TFragmentStream::StableGuid(const TInstallPath& path, std::string_view name) {
  std::string& guid = guid_;
  guid.clear();
  if (choices_.KeepGuids) {
    std::string directory;
    tree_.DirectoryKey(directory);
    componentKey_.Begin(directory);
    // The key is that of a component with this one file as its key path, so it matches an earlier
    // fragment that was written with a component per file.
    componentKey_.AddFile(name, false);
    guid = ClaimEarlierGuid(componentKey_.KeyWith(name));
    if (!guid.empty())
      ++kept_;
    else
      unkept_.push_back(
          {directory, tree_.DirectoryShown(), {path.Shown.substr(path.Shown.rfind('\\') + 1)}, {std::string(name)}});
  }
  // The earlier GUID comes first, then one made from the folded path, which is the same in each
  // run; the placeholder is left for the line rewriting. Call this once per file, as it counts
  // kept_ and unkept_, and use the result before the next call overwrites guid_.
  if (guid.empty() && choices_.GuidNamespace)
    TGuidEx::AssignGuidText(guid, NameBasedGuid(*choices_.GuidNamespace, path.Key));
  if (guid.empty()) guid.assign(PlaceholderGuid);
  return guid;
}

void TFragmentStream::StableTagClosed(TElement element, std::string_view tag, const TFileTagParts& parts,
                                      bool selfClosing, std::size_t end) {
  switch (element) {
    case TElement::kDirectory: {
      if (cuttingFile_) break;
      CopyTo(end);
      std::string name;
      AssignElementName(name, parts);
      // Worked out while the parent is still the innermost folder, so before OpenDirectory below.
      const TInstallPath path = tree_.PathOf(name, true);
      if (choices_.CollectPaths) paths_.push_back(path);
      if (holding_) {
        ReplaceAttribute(hold_, 0, "Id", StableId("dir", path.Shown, path.Key, choices_.IdPrefixLength));
        ReleaseHold();
      }
      if (!selfClosing) tree_.OpenDirectory(name);
      break;
    }
    case TElement::kComponent: {
      if (cuttingFile_) break;
      CopyTo(end);
      bool found = false;
      const std::string_view id = TagAttribute(tag, "Id", found);
      // hold_ was emptied where this tag began, so a place in the tag is also the place in hold_.
      // It has to be kept now, because the next call of TagAttribute sets found again.
      componentIdAt_ = found ? static_cast<std::size_t>(id.data() - tag.data()) : std::string::npos;
      componentIdLength_ = id.size();
      const std::string_view guid = TagAttribute(tag, "Guid", found);
      // Only the placeholder is marked for replacement; a GUID the component brought along stays.
      componentGuidAt_ =
          found && guid == PlaceholderGuid ? static_cast<std::size_t>(guid.data() - tag.data()) : std::string::npos;
      if (selfClosing) StableEndTag(TElement::kComponent, end, end);
      break;
    }
    case TElement::kFile: {
      if (cuttingFile_) break;
      CopyTo(end);
      AssignFileName(fileName_, parts);
      const std::string& name = fileName_;
      std::string& folded = fileFolded_;
      folded.clear();
      AppendFoldedName(folded, name);
      bool excluded = false;
      if (excluding_) {
        tree_.RelativeNames(names_);
        names_.push_back(folded);
        excluded = choices_.Exclusions->Matches(names_);
      }
      if (excluded) {
        ++excludedFiles_;
        // Takes back only the File's own text. A component held in front of it stays in hold_ and
        // waits for the next file, so holding_ remains true in that case.
        hold_.resize(fileAt_);
        lineCut_ = true;
        cuttingFile_ = !selfClosing;
        if (!(inComponent_ && componentHeld_)) ReleaseHold();
        break;
      }
      ++keptFiles_;
      TInstallPath& path = filePath_;
      tree_.AssignPathOf(path, name, folded, false);
      if (choices_.CollectPaths) paths_.push_back(path);
      std::string& componentId = componentId_;
      AssignStableId(componentId, "cmp", path.Shown, path.Key, choices_.IdPrefixLength);
      // Back to front, so that the places before stay where they are: the File's key path
      // and id, then the component's GUID and id. The tag stands in hold_ from fileAt_ as
      // the scanner gave it (a line end where it has a blank).
      {
        const std::size_t idAt = parts.HasId ? fileAt_ + static_cast<std::size_t>(parts.Id.data() - tag.data()) : 0,
                          idLength = parts.Id.size();
        if (!parts.HasKeyPath && idLength > 0) {
          // After the id's closing quote; an id left unquoted or open ends where its value does.
          std::size_t at = idAt + idLength;
          if (at < hold_.size() && (hold_[at] == '"' || hold_[at] == '\'')) ++at;
          hold_.insert(at, " KeyPath=\"yes\"");
        }
        if (parts.HasId) {
          // The File's id is its component's but for the kind ("cmp" and "fil" are as long).
          hold_.replace(idAt, idLength, componentId);
          hold_.replace(idAt, 3, "fil");
        }
      }
      const std::string_view guid = inComponent_ ? std::string_view(StableGuid(path, folded)) : std::string_view();
      if (inComponent_ && componentHeld_) {
        // The harvester's component becomes this file's.
        ReplaceHeld(componentGuidAt_, PlaceholderGuid.size(), guid);
        ReplaceHeld(componentIdAt_, componentIdLength_, componentId);
        componentHeld_ = false;
      } else if (inComponent_) {
        // One more component, for this file: the end of the one before, as it stands (the
        // rewriting would change nothing on that line), and its start.
        const auto appendOpen = [&] {
          line_.append("<Component Id=\"").append(componentId).append("\" Guid=\"").append(guid).append("\">");
        };
        if (IsBlankText(line_)) {
          // The blanks in front of the File are put aside while two lines go out in the
          // component's indentation: the end tag of the component before and the start tag of the
          // new one. Of a component with files a and b come two, and the end tag that was there
          // already closes b's.
          fileIndent_.assign(line_);
          line_.assign(componentIndent_).append("</Component>");
          if (buffering_)
            EndOutputLine();
          else {
            EmitAsItStands(line_);
            line_.clear();
          }
          line_.assign(componentIndent_);
          appendOpen();
          EndOutputLine();
          line_.assign(fileIndent_);
        } else {
          // The File stands behind other text on its line, so both tags are put in right there and
          // no line is broken.
          line_.append("</Component>");
          appendOpen();
        }
      }
      ReleaseHold();
      fileSeen_ = true;
      break;
    }
    default:
      break;
  }
}

void TFragmentStream::StableEndTag(TElement element, std::size_t begin, std::size_t end) {
  if (element == TElement::kFile) {
    if (cuttingFile_) {
      cuttingFile_ = false;
      copied_ = end;
      lineCut_ = true;
    }
    return;
  }
  if (!inComponent_) return;
  inComponent_ = false;
  if (!componentHeld_) return;  // its end closes the component of its last file
  componentHeld_ = false;
  // Up to the end tag only: the tag itself follows with the rest of the line, after ReleaseHold,
  // or is skipped below if the component goes.
  CopyTo(begin);
  if (keptFiles_ == 0 && excludedFiles_ > 0) {
    // Every file was left out: so is the component.
    hold_.clear();
    holding_ = false;
    copied_ = std::max(copied_, end);
    lineCut_ = true;
    return;
  }
  // A component without files: its id and GUID from its directory's path.
  const TInstallPath path = tree_.PathOf("", true);
  if (choices_.GuidNamespace)
    ReplaceHeld(componentGuidAt_, PlaceholderGuid.size(),
                TGuidEx::GuidToText(NameBasedGuid(*choices_.GuidNamespace, path.Key)));
  ReplaceHeld(componentIdAt_, componentIdLength_, StableId("cmp", path.Shown, path.Key, choices_.IdPrefixLength));
  ReleaseHold();
}
