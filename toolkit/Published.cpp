/*
 * Converts property values to and from the one-line texts of stored forms, and finds published
 * properties along a chain of meta classes. The Write functions that TMetaClass::Property sets up
 * call the writers here and its Parse functions call the readers, which throw std::runtime_error
 * on text they cannot take, save ParseColour, which returns false. The TMetaClass lookups start at
 * the most derived class and follow parent_, so the nearest declaration wins.
 */
#include "toolkit/Published.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <iterator>

namespace {

struct NamedColour {
  TColor Value;
  const char* Name;
};

constexpr NamedColour kColourNames[] = {
    {clBlack, "clBlack"},
    {clMaroon, "clMaroon"},
    {clGreen, "clGreen"},
    {clOlive, "clOlive"},
    {clNavy, "clNavy"},
    {clPurple, "clPurple"},
    {clTeal, "clTeal"},
    {clGray, "clGray"},
    {clSilver, "clSilver"},
    {clRed, "clRed"},
    {clLime, "clLime"},
    {clYellow, "clYellow"},
    {clBlue, "clBlue"},
    {clFuchsia, "clFuchsia"},
    {clAqua, "clAqua"},
    {clWhite, "clWhite"},
    {clNone, "clNone"},
    {clDefault, "clDefault"},
    {clBtnFace, "clBtnFace"},
    {clWindow, "clWindow"},
    {clWindowText, "clWindowText"},
    {clBtnShadow, "clBtnShadow"},
    {clBtnHighlight, "clBtnHighlight"},
    {clBtnText, "clBtnText"},
    {clHighlight, "clHighlight"},
    {clHighlightText, "clHighlightText"},
    {clInfoBk, "clInfoBk"},
    {clInfoText, "clInfoText"},
    {clGrayText, "clGrayText"},
    {clMenu, "clMenu"},
};

// Strips spaces, tabs and carriage returns, but not line feeds, from both ends.
std::string Trim(const std::string& s) {
  std::size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return {};
  std::size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

}  // namespace

const char* TEnumNames::NameOf(int value) const {
  for (const auto& [v, name] : Values)
    if (v == value) return name;
  return nullptr;
}

// Compares names exactly, case included. On a miss, value keeps what the caller put there.
bool TEnumNames::ValueOf(const std::string& name, int& value) const {
  for (const auto& [v, n] : Values)
    if (name == n) {
      value = v;
      return true;
    }
  return false;
}

namespace published {

// Text in quotes, a quote doubled; control characters stand outside the quotes as #NN,
// so that a stored value stays on one line: 'one'#13#10'two'.
std::string Quote(const std::string& s) {
  std::string out;
  bool open = false;
  for (char c : s) {
    auto u = static_cast<unsigned char>(c);
    if (u < 32) {
      if (open) out += '\'';
      open = false;
      // Text after a control character always reopens its quote, so a digit that follows cannot
      // join the code: a line feed and then 5 becomes #10'5'.
      out += '#' + std::to_string(u);
      continue;
    }
    if (!open) out += '\'';
    open = true;
    out += c == '\'' ? "''" : std::string(1, c);
  }
  if (open) out += '\'';
  return out.empty() ? "''" : out;
}

// Reads a run of pieces, each a # code or a quoted text, in whatever order they come; anything
// between them, even a space, is refused.
std::string Unquote(const std::string& s) {
  auto invalid = [&] { return std::runtime_error("Invalid text value " + s); };
  std::string out;
  std::size_t i = 0;
  if (s.empty()) throw invalid();
  while (i < s.size()) {
    if (s[i] == '#') {
      std::size_t end = i + 1;
      while (end < s.size() && std::isdigit(static_cast<unsigned char>(s[end]))) ++end;
      // end - i counts the # too, so one to three digits pass, which also keeps std::stoi from
      // overflowing before the check against 255.
      if (end == i + 1 || end - i > 4) throw invalid();
      int code = std::stoi(s.substr(i + 1, end - i - 1));
      if (code > 255) throw invalid();
      out += static_cast<char>(code);
      i = end;
    } else if (s[i] == '\'') {
      for (++i;; ++i) {
        if (i >= s.size()) throw invalid();
        if (s[i] != '\'')
          out += s[i];
        else if (i + 1 < s.size() && s[i + 1] == '\'')
          out += s[i++];
        else
          break;
      }
      ++i;
    } else {
      throw invalid();
    }
  }
  return out;
}

std::string ColourText(TColor color) {
  for (const NamedColour& n : kColourNames)
    if (n.Value == color) return n.Name;
  char buf[16];
  // Pads to eight hex digits: 0x1234 becomes $00001234, which ParseColour reads back in base 16.
  std::snprintf(buf, sizeof buf, "$%08X", color);
  return buf;
}

bool ParseColour(const std::string& text, TColor& color) {
  for (const NamedColour& n : kColourNames)
    if (text == n.Name) {
      color = n.Value;
      return true;
    }
  std::string digits = text;
  int base = 10;
  if (!digits.empty() && digits[0] == '$') {
    digits = digits.substr(1);
    base = 16;
  } else if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
    digits = digits.substr(2);
    base = 16;
  }
  // std::stoull takes a sign itself and wraps a negative number round to an unsigned one, so
  // signed text is refused first.
  if (digits.empty() || digits[0] == '-' || digits[0] == '+') return false;
  try {
    std::size_t used = 0;
    unsigned long long v = std::stoull(digits, &used, base);
    if (used != digits.size() || v > 0xFFFFFFFFull) return false;
    color = static_cast<TColor>(v);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

std::string SetText(unsigned bits, const TEnumNames& names) {
  std::string text;
  // A name is written when all its bits are set; zero is skipped because it would match every set.
  // With a = 1, b = 2 and c = 4, bits 5 give [a, c].
  for (const auto& [v, name] : names.Values)
    if (v != 0 && (bits & unsigned(v)) == unsigned(v)) text += (text.empty() ? "" : ", ") + std::string(name);
  return "[" + text + "]";
}

// The brackets are optional. An empty key before a comma, as in a,,b, throws; an empty key at the
// end does not, which is what lets [] through as 0.
unsigned ParseSet(const std::string& text, const TEnumNames& names, const std::string& property) {
  std::string keys = Trim(text);
  if (keys.size() >= 2 && keys.front() == '[' && keys.back() == ']') keys = keys.substr(1, keys.size() - 2);
  unsigned bits = 0;
  std::size_t start = 0;
  while (start <= keys.size()) {
    std::size_t comma = keys.find(',', start);
    std::string key = Trim(keys.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (!key.empty()) {
      int v = 0;
      if (!names.ValueOf(key, v)) throw std::runtime_error("Invalid property value " + text + " for " + property);
      bits |= unsigned(v);
    } else if (comma != std::string::npos) {
      throw std::runtime_error("Invalid property value " + text + " for " + property);
    }
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return bits;
}

long long ParseInteger(const std::string& text) {
  std::size_t used = 0;
  long long n = 0;
  try {
    n = std::stoll(text, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  // A failed conversion leaves used at 0, which differs from the length of any text but an empty
  // one, hence the second test.
  if (used != text.size() || text.empty()) throw std::runtime_error("Invalid integer " + text);
  return n;
}

bool ParseBoolean(const std::string& text) {
  if (text == "True") return true;
  if (text == "False") return false;
  throw std::runtime_error("Invalid Boolean " + text);
}

int ParseEnumeration(const std::string& text, const TEnumNames& names, const std::string& property) {
  int v = 0;
  if (!names.ValueOf(text, v)) throw std::runtime_error("Invalid property value " + text + " for " + property);
  return v;
}

}  // namespace published

// Adds classes from the base down, dropping an earlier entry of the same name: a base with A and B
// and a derived class that declares A again give B, A. The pointers lead into own_, so they hold
// only until Property next adds to that class.
std::vector<const TPropertyInfo*> TMetaClass::Properties() const {
  std::vector<const TMetaClass*> chain;
  for (const TMetaClass* m = this; m; m = m->parent_) chain.push_back(m);
  std::vector<const TPropertyInfo*> result;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it)
    for (const TPropertyInfo& p : (*it)->own_) {
      std::erase_if(result, [&](const TPropertyInfo* r) { return r->Name == p.Name; });
      result.push_back(&p);
    }
  return result;
}

const TPropertyInfo* TMetaClass::Find(const std::string& name) const {
  for (const TMetaClass* m = this; m; m = m->parent_)
    for (const TPropertyInfo& p : m->own_)
      if (p.Name == name) return &p;
  return nullptr;
}

// Defaults are looked up apart from properties, so a derived class can change a default without
// declaring the property again.
std::string TMetaClass::DefaultOf(const std::string& name) const {
  for (const TMetaClass* m = this; m; m = m->parent_)
    for (const auto& [n, text] : m->defaults_)
      if (n == name) return text;
  return {};
}

std::string TMetaClass::NotStoredWhen(const std::string& name) const {
  for (const TMetaClass* m = this; m; m = m->parent_)
    for (const auto& [n, condition] : m->notStoredWhen_)
      if (n == name) return condition;
  return {};
}
