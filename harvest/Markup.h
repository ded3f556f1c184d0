#pragma once
// Reading the WiX markup of harvester output and fragments: a scanner of tags that keeps its
// place across lines, attribute values, and names folded for comparison (XmlUnescaped of
// Xml.h turns the values into text).
#include <cstddef>
#include <string>
#include <string_view>

// The elements the harvest follows, and the root (kWix, whose start tag tells harvester
// output); every other element is kOther.
enum class TElement { kOther, kWix, kDirectoryRef, kDirectory, kComponent, kFile, kFragment };

// Whether the scanner gives the element's start tag as text (all but kOther and kWix).
constexpr bool IsFollowed(TElement element) { return element != TElement::kOther && element != TElement::kWix; }

// Finds the tags in text given piece by piece (a line at a time, or a whole file), so that a
// tag, a comment or a CDATA section may run over several pieces. Comments, CDATA sections,
// processing instructions and declarations are skipped. The handler offers:
//   void StartTagOpened(TElement element, std::size_t at);             // the "<" of a start tag
//   void TagPart(TElement element, std::size_t from, std::size_t to);  // a start tag's text in this piece
//   void StartTagClosed(TElement element, std::string_view tag, bool selfClosing, std::size_t end);
//   void EndTag(TElement element, std::size_t begin, std::size_t end);
// StartTagOpened and TagPart come for the followed elements only (IsFollowed), the other
// two for every element. Offsets count in the piece under way; markup that began in an earlier piece
// begins at 0 there. `tag` is the whole start tag from "<" to ">", the ends of the pieces
// it spans as blanks ("" for an element not followed); `end` is the offset after ">".
class TMarkupScanner {
 public:
  template <class Handler>
  void Scan(std::string_view text, Handler& handler);
  // The element whose start tag's name the text given so far ends in (its name may go on
  // in the next piece); kOther when the text ends elsewhere.
  TElement NameAtEnd() const { return state_ == TState::kName && !endTag_ ? ElementOf(name_) : TElement::kOther; }

 private:
  enum class TState { kText, kOpen, kBang, kComment, kCData, kDeclaration, kInstruction, kName, kBody };
  static TElement ElementOf(std::string_view name);

  TState state_ = TState::kText;
  bool endTag_ = false;
  TElement element_ = TElement::kOther;
  std::string name_;     // the tag name read so far
  std::string head_;     // after "<!": up to "[CDATA[" or "--"
  std::string tagText_;  // a start tag of a followed element that began in an earlier piece
  char quote_ = 0;       // inside an attribute value quoted with this character
  char last_ = 0;        // the last character of a tag body, blanks aside
  int run_ = 0;          // how many of the closing "-", "]" or "?" stand just before
};

// The raw (still escaped) value of the attribute in a start tag; found is false when the
// tag has no such attribute.
std::string_view TagAttribute(std::string_view tag, std::string_view name, bool& found);

// In one pass over a start tag: the raw value of `preferred` wherever it stands (which = 1),
// else of the first `other` (which = 2); which = 0 when the tag has neither.
std::string_view PreferredTagAttribute(std::string_view tag, std::string_view preferred, std::string_view other,
                                       int& which);

// What a File's (or Directory's) start tag says of its name, id and key path, in one
// pass: the raw values of its LongName, Name, Source and Id (the first of each; null data
// when absent), whether it has a KeyPath and whether its first KeyPath is "yes".
struct TFileTagParts {
  std::string_view LongName, Name, Source, Id;
  bool HasLongName = false, HasName = false, HasSource = false, HasId = false;
  bool HasKeyPath = false, KeyPath = false;
};
TFileTagParts FileTagParts(std::string_view tag);

// FileTagParts for a Directory's or File's start tag; none for another element's.
inline TFileTagParts NamedTagParts(TElement element, std::string_view tag) {
  return element == TElement::kDirectory || element == TElement::kFile ? FileTagParts(tag) : TFileTagParts{};
}

// The raw value of the first `name="value"` on a line of text that need not be one whole
// tag (the name after a blank or tab, the value in double quotes, ending on the line);
// found is false when there is none.
std::string_view LineAttribute(std::string_view line, std::string_view name, bool& found);

// True when the text holds the tag that opening begins ("<Name" or "</Name") followed by a
// blank, ">" or "/"; at the very end of the text when atEndCounts.
bool HoldsTag(std::string_view text, std::string_view opening, bool atEndCounts);

// Appends the UTF-8 text with its letters in upper case as Windows compares file names:
// ASCII, Latin-1, Latin Extended-A, Greek and Cyrillic letters; other characters unchanged.
void AppendFoldedName(std::string& out, std::string_view text);

// A GUID text in braces, "{8-4-4-4-12}" hexadecimal digits of either case.
bool IsGuidText(std::string_view text);

// ---- the scanner's template part

namespace markup_detail {
inline bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
}  // namespace markup_detail

template <class Handler>
void TMarkupScanner::Scan(std::string_view text, Handler& handler) {
  using markup_detail::IsBlank;
  const std::size_t size = text.size();
  std::size_t i = 0;
  std::size_t tagStart = 0;                // the "<" of the markup under way
  bool carried = state_ != TState::kText;  // which began in an earlier piece
  const auto begin = [&] { return carried ? std::size_t{0} : tagStart; };
  while (i < size) {
    switch (state_) {
      case TState::kText: {
        const std::size_t lt = text.find('<', i);
        if (lt == std::string_view::npos) return;
        tagStart = lt;
        carried = false;
        i = lt + 1;
        state_ = TState::kOpen;
        break;
      }
      case TState::kOpen: {
        const char c = text[i];
        endTag_ = c == '/';
        if (c == '!') {
          head_.clear();
          state_ = TState::kBang;
          ++i;
        } else if (c == '?') {
          run_ = 0;
          state_ = TState::kInstruction;
          ++i;
        } else {
          if (endTag_) ++i;
          name_.clear();
          state_ = TState::kName;
        }
        break;
      }
      case TState::kBang: {
        head_ += text[i++];
        constexpr std::string_view comment = "--", cdata = "[CDATA[";
        if (head_ == comment || head_ == cdata) {
          run_ = 0;
          state_ = head_ == comment ? TState::kComment : TState::kCData;
        } else if (!comment.starts_with(head_) && !cdata.starts_with(head_)) {
          quote_ = 0;
          state_ = TState::kDeclaration;
        }
        break;
      }
      case TState::kComment:
      case TState::kCData:
      case TState::kInstruction: {
        // Ends at "-->", "]]>" or "?>".
        const char closing = state_ == TState::kComment ? '-' : state_ == TState::kCData ? ']' : '?';
        const int needed = state_ == TState::kInstruction ? 1 : 2;
        for (; i < size; ++i) {
          const char c = text[i];
          if (c == '>' && run_ >= needed) {
            ++i;
            state_ = TState::kText;
            break;
          }
          run_ = c == closing ? run_ + 1 : 0;
        }
        break;
      }
      case TState::kDeclaration: {
        for (; i < size; ++i) {
          const char c = text[i];
          if (quote_) {
            if (c == quote_) quote_ = 0;
          } else if (c == '"' || c == '\'') {
            quote_ = c;
          } else if (c == '>') {
            ++i;
            state_ = TState::kText;
            break;
          }
        }
        break;
      }
      case TState::kName: {
        std::size_t end = i;
        while (end < size && !IsBlank(text[end]) && text[end] != '>' && text[end] != '/') ++end;
        name_.append(text.substr(i, end - i));
        i = end;
        if (i == size) break;  // the name may go on in the next piece
        element_ = ElementOf(name_);
        quote_ = 0;
        last_ = 0;
        state_ = TState::kBody;
        if (!endTag_ && IsFollowed(element_)) handler.StartTagOpened(element_, begin());
        break;
      }
      case TState::kBody: {
        // On to the ">" outside quotes; the last character before it, blanks aside, tells
        // a self-closing tag (a "/" in a quoted value would have its quote after it).
        std::size_t j = i;
        bool closed = false;
        while (j < size) {
          if (quote_) {
            const std::size_t q = text.find(quote_, j);
            if (q == std::string_view::npos) {
              j = size;
              break;
            }
            quote_ = 0;
            j = q + 1;
            continue;
          }
          while (j < size && text[j] != '>' && text[j] != '"' && text[j] != '\'') ++j;
          if (j == size) break;
          if (text[j] == '>') {
            closed = true;
            break;
          }
          quote_ = text[j++];
        }
        std::size_t k = closed ? j : size;
        while (k > i && IsBlank(text[k - 1])) --k;
        if (k > i) last_ = quote_ ? '"' : text[k - 1];
        const bool followed = !endTag_ && IsFollowed(element_);
        if (!closed) {
          if (followed) handler.TagPart(element_, begin(), size);
          i = size;
          break;
        }
        const std::size_t end = j + 1;
        state_ = TState::kText;
        i = end;
        if (endTag_) {
          handler.EndTag(element_, begin(), end);
        } else if (!followed) {
          handler.StartTagClosed(element_, std::string_view(), last_ == '/', end);
        } else {
          handler.TagPart(element_, begin(), end);
          std::string_view tag = text.substr(tagStart, end - tagStart);
          if (carried) {
            tagText_.append(text.substr(0, end));
            tag = tagText_;
          }
          handler.StartTagClosed(element_, tag, last_ == '/', end);
        }
        break;
      }
    }
  }
  // A start tag that goes on in the next piece: its text so far, the line break as a blank.
  const bool inStartTag = state_ == TState::kOpen ||
                          (!endTag_ && (state_ == TState::kName || (state_ == TState::kBody && IsFollowed(element_))));
  if (inStartTag) {
    if (!carried) tagText_.clear();
    tagText_.append(text.substr(begin()));
    tagText_ += '\n';
  }
}
