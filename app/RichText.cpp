/*
 * Turns an RTF document into plain UTF-8 paragraphs in one pass over its bytes. Read takes the
 * braces, control words and plain characters in turn; characters go through Put, which appends
 * them to the current paragraph unless they are hidden or stand in for a Unicode character.
 * EndParagraph moves the collected text to the result. The state that braces save and restore lies
 * in GroupState, while the text and the pending skips run on across groups.
 */
#include "app/RichText.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/Utf8.h"

namespace {

// windows-1252 from 0x80 to 0x9F; the bytes without a character there stand for themselves.
constexpr char32_t Cp1252High[32] = {0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                     0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D,   0x017D, 0x8F,
                                     0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                     0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};

// Bytes below 0x80 and from 0xA0 up have the same number in Unicode. Byte 0x93 takes entry 0x93 -
// 0x80 = 19, the opening double quote U+201C.
char32_t FromCp1252(unsigned char byte) { return byte >= 0x80 && byte < 0xA0 ? Cp1252High[byte - 0x80] : byte; }

// Groups whose text is never shown.
bool HoldsNoText(std::string_view word) {
  // The whole word must match, so the variants of a word, such as "header" and "headerl", need
  // entries of their own.
  static constexpr std::string_view words[] = {
      "fonttbl",  "colortbl",  "stylesheet", "info",         "pict",      "header",    "headerl",
      "headerr",  "headerf",   "footer",     "footerl",      "footerr",   "footerf",   "footnote",
      "object",   "listtable", "listoverridetable", "rsidtbl", "generator", "xmlnstbl", "themedata",
      "fldinst",  "datastore", "latentstyles", "colorschememapping", "filetbl", "revtbl"};
  return std::find(std::begin(words), std::end(words), word) != std::end(words);
}

// Copied at "{" and put back at "}", so a change inside a group ends with it, and an inner group
// starts with the values of the outer one.
struct GroupState {
  bool hidden = false;  // a group that holds no text, or one inside it
  int skipAfterUnicode = 1;
  int leftIndent = 0, spaceAfter = 0;
};

// Good for one call of Read, which moves the paragraphs out. It keeps a view of the document,
// whose text must outlive it.
class RtfReader {
 public:
  explicit RtfReader(std::string_view rtf) : rtf_(rtf) {}

  std::vector<std::string> Read() {
    while (at_ < rtf_.size()) {
      // Unsigned, so that bytes from 0x80 up reach FromCp1252 as 128 to 255 and not as negative
      // values.
      const unsigned char c = static_cast<unsigned char>(rtf_[at_++]);
      switch (c) {
        case '{':
          groups_.push_back(state_);
          break;
        case '}':
          // A closing brace too many is ignored and leaves the state as it is.
          if (!groups_.empty()) {
            state_ = groups_.back();
            groups_.pop_back();
          }
          break;
        case '\\':
          ControlWord();
          break;
        // Line breaks in the RTF source are layout of the file, not text.
        case '\r':
        case '\n':
          break;
        default:
          Put(FromCp1252(c));
      }
    }
    if (!text_.empty()) EndParagraph();
    while (!paragraphs_.empty() && paragraphs_.back().empty()) paragraphs_.pop_back();
    return std::move(paragraphs_);
  }

 private:
  // Entered just after the backslash. For "\li-360 x" it passes the word "li" with -360 to Word
  // and leaves at_ on the "x".
  void ControlWord() {
    if (at_ >= rtf_.size()) return;
    const char c = rtf_[at_];
    if (!IsLetter(c)) {
      ++at_;
      ControlSymbol(c);
      return;
    }
    const std::size_t start = at_;
    while (at_ < rtf_.size() && IsLetter(rtf_[at_])) ++at_;
    const std::string_view word = rtf_.substr(start, at_ - start);
    bool hasParameter = false;
    long parameter = 0;
    bool negative = false;
    if (at_ < rtf_.size() && rtf_[at_] == '-') {
      negative = true;
      ++at_;
    }
    while (at_ < rtf_.size() && rtf_[at_] >= '0' && rtf_[at_] <= '9') {
      hasParameter = true;
      // Stops growing at eight digits, at most 99,999,999, which fits a 32-bit long; further
      // digits are still read past.
      if (parameter < 10'000'000) parameter = parameter * 10 + (rtf_[at_] - '0');
      ++at_;
    }
    if (negative) parameter = -parameter;
    if (at_ < rtf_.size() && rtf_[at_] == ' ') ++at_;  // the delimiter belongs to the word
    Word(word, hasParameter ? parameter : 0, hasParameter);
  }

  void ControlSymbol(char c) {
    switch (c) {
      case '\'': {
        if (at_ + 2 > rtf_.size()) return;
        const int high = HexValue(rtf_[at_]), low = HexValue(rtf_[at_ + 1]);
        // at_ has not moved past the two characters, so they are then read as ordinary input.
        if (high < 0 || low < 0) return;
        at_ += 2;
        Put(FromCp1252(static_cast<unsigned char>(high * 16 + low)));
        return;
      }
      case '\\':
      case '{':
      case '}':
        Put(static_cast<unsigned char>(c));
        return;
      case '~':
        Put(0xA0);
        return;
      case '_':
        Put(U'-');
        return;
      case '*':
        // Lasts until the group's closing brace restores the outer state.
        state_.hidden = true;
        return;
      case '\r':
      case '\n':
        if (!state_.hidden) EndParagraph();
        return;
      default:  // "\-" (optional hyphen) and symbols of no text
        return;
    }
  }

  void Word(std::string_view word, long parameter, bool hasParameter) {
    if (HoldsNoText(word)) {
      state_.hidden = true;
    } else if (word == "bin") {
      // The N bytes after \binN are raw data, in which a brace or backslash means nothing. The
      // clamp keeps at_ inside the document: with 10 bytes left, \bin50 skips 10.
      at_ += static_cast<std::size_t>(std::clamp<long>(parameter, 0, static_cast<long>(rtf_.size() - at_)));
    } else if (word == "par" || word == "line") {
      // \line starts a new entry but takes no blank entry for the space after a paragraph.
      if (!state_.hidden) EndParagraph(word == "par");
    } else if (word == "pard") {
      state_.leftIndent = state_.spaceAfter = 0;
    } else if (word == "li") {
      state_.leftIndent = static_cast<int>(parameter);
    } else if (word == "sa") {
      state_.spaceAfter = static_cast<int>(parameter);
    } else if (word == "uc") {
      state_.skipAfterUnicode = static_cast<int>(std::clamp<long>(parameter, 0, 10));
    } else if (word == "u" && hasParameter) {
      // RTF writes the number as a signed 16-bit value: -10179 becomes 65536 - 10179 = 55357,
      // which is 0xD83D.
      PutUnicode(static_cast<char32_t>(std::clamp<long>(parameter < 0 ? parameter + 65536 : parameter, 0, 0xFFFF)));
      // Set after the character is put, because Put would otherwise drop the character itself as
      // its own replacement.
      skip_ = state_.skipAfterUnicode;
    } else if (word == "tab" || word == "emspace" || word == "enspace" || word == "qmspace") {
      Put(U' ');
    } else if (word == "bullet") {
      Put(U'\u2022');
    } else if (word == "emdash") {
      Put(U'\u2014');
    } else if (word == "endash") {
      Put(U'\u2013');
    } else if (word == "lquote") {
      Put(U'\u2018');
    } else if (word == "rquote") {
      Put(U'\u2019');
    } else if (word == "ldblquote") {
      Put(U'\u201C');
    } else if (word == "rdblquote") {
      Put(U'\u201D');
    }
  }

  // A "\u" character: UTF-16, its surrogate pairs joined, a lone surrogate a replacement character.
  void PutUnicode(char32_t unit) {
    if (unit >= 0xDC00 && unit < 0xE000 && highSurrogate_) {
      const char32_t high = highSurrogate_;
      // Cleared before Put, which would otherwise take the half for a lone one and add a
      // replacement character.
      highSurrogate_ = 0;
      // 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
      Put(0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00));
      return;
    }
    if (unit >= 0xD800 && unit < 0xDC00) {
      if (highSurrogate_) {  // a first half left alone
        highSurrogate_ = 0;
        Put(U'\uFFFD');
      }
      highSurrogate_ = unit;
      return;
    }
    Put(unit >= 0xDC00 && unit < 0xE000 ? U'\uFFFD' : unit);
  }

  void Put(char32_t character) {
    if (skip_ > 0) {  // the replacement of a "\u" character
      --skip_;
      return;
    }
    if (state_.hidden) return;
    if (highSurrogate_) {  // a first half that no second half followed
      // Cleared before the call below, which would otherwise call itself without end.
      highSurrogate_ = 0;
      Put(U'\uFFFD');
    }
    // The first character decides the indent, since \pard or a closing brace may change it before
    // the paragraph ends.
    if (text_.empty()) indent_ = state_.leftIndent > 0;
    platform::AppendUtf8(text_, character);
  }

  // For "\li720 One\par\pard Two\par" the entries are "  One", "" and "Two". No blank entry is
  // added before a paragraph at the margin when the entry before is already empty.
  void EndParagraph(bool withSpace = true) {
    skip_ = 0;
    // An empty paragraph had no first character to set indent_, so the current indent decides.
    const bool indented = indent_ || (text_.empty() && state_.leftIndent > 0);
    // A paragraph back at the margin after indented ones (a list) stands apart from them.
    if (!indented && lastIndented_ && !paragraphs_.empty() && !paragraphs_.back().empty()) paragraphs_.emplace_back();
    paragraphs_.push_back((indented ? "  " : "") + text_);
    lastIndented_ = indented;
    if (withSpace && state_.spaceAfter >= 100) paragraphs_.emplace_back();
    text_.clear();
    indent_ = false;
  }

  static bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
  static int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  std::string_view rtf_;
  // The next byte to read.
  std::size_t at_ = 0;
  GroupState state_;
  std::vector<GroupState> groups_;
  int skip_ = 0;
  char32_t highSurrogate_ = 0;  // the first half of a pair, waiting for the second
  std::string text_;
  bool indent_ = false;        // the paragraph began inside an indent
  bool lastIndented_ = false;  // the paragraph before was indented
  std::vector<std::string> paragraphs_;
};

}  // namespace

std::vector<std::string> RtfParagraphs(std::string_view rtf) { return RtfReader(rtf).Read(); }
