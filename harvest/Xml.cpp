/*
 * Turns text into the form it takes in an XML attribute value and back, and makes a line fit for
 * an XML comment. Escaping looks each byte up in a constant table, while unescaping scans for "&",
 * "$" and "!" and leaves references to a helper. An escape added to the table needs its
 * counterpart in the unescaping, or values no longer survive the round trip.
 */
#include "harvest/Xml.h"

#include <array>
#include <utility>

#include "platform/Utf8.h"

namespace {

// The escape of each byte; empty for a byte that stands as it is.
constexpr std::array<std::string_view, 256> Escapes = [] {
  std::array<std::string_view, 256> table{};
  table['&'] = "&amp;";
  table['<'] = "&lt;";
  table['>'] = "&gt;";
  table['"'] = "&quot;";
  table['\''] = "&apos;";
  table['\t'] = "&#x9;";
  table['\n'] = "&#xA;";
  table['\r'] = "&#xD;";
  table['$'] = "$$";
  table['!'] = "!!";  // only before "(" (AppendXmlEscaped)
  return table;
}();

}  // namespace

void AppendXmlEscaped(std::string& out, std::string_view text) {
  // One pass over the text; the runs between escaped bytes are appended whole.
  const char* run = text.data();
  const char* const end = run + text.size();
  for (const char* p = run; p != end; ++p) {
    // The cast keeps bytes from 0x80 up from becoming a negative index where char is signed.
    const std::string_view escape = Escapes[static_cast<unsigned char>(*p)];
    // For "!!(" only the second "!" is doubled, giving "!!!(", which XmlUnescaped turns back into
    // "!!(".
    if (escape.empty() || (*p == '!' && (p + 1 == end || p[1] != '('))) continue;
    out.append(run, p).append(escape);
    run = p + 1;
  }
  out.append(run, end);
}

std::string XmlEscaped(std::string_view text) {
  std::string out;
  AppendXmlEscaped(out, text);
  return out;
}

namespace {

using platform::AppendUtf8;

// The character of a reference's body ("amp", "#38", "#x26"), or false.
bool ReferencedCharacter(std::string_view body, char32_t& c) {
  static constexpr std::pair<std::string_view, char> entities[] = {
      {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
  for (const auto& [name, value] : entities)
    if (body == name) return c = static_cast<unsigned char>(value), true;
  if (body.size() < 2 || body[0] != '#') return false;
  const bool hex = body[1] == 'x';
  const std::string_view digits = body.substr(hex ? 2 : 1);
  // Eight digits, even FFFFFFFF, fit in 32 bits, so the sum below cannot wrap round to a valid
  // character.
  if (digits.empty() || digits.size() > 8) return false;
  c = 0;
  for (const char d : digits) {
    int value;
    if (d >= '0' && d <= '9')
      value = d - '0';
    else if (hex && d >= 'a' && d <= 'f')
      value = d - 'a' + 10;
    else if (hex && d >= 'A' && d <= 'F')
      value = d - 'A' + 10;
    else
      return false;
    c = c * (hex ? 16 : 10) + static_cast<char32_t>(value);
  }
  return c <= 0x10FFFF;
}

}  // namespace

std::string XmlUnescaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t from = 0;
  for (std::size_t at; (at = text.find_first_of("&$!", from)) != std::string_view::npos;) {
    out.append(text.substr(from, at - from));
    if (text[at] == '!') {
      out += '!';
      from = at + (text.substr(at, 3) == "!!(" ? 2 : 1);
      continue;
    }
    if (text[at] == '$') {
      out += '$';
      from = at + (text.substr(at, 2) == "$$" ? 2 : 1);
      continue;
    }
    // The ";" found may belong to a later reference: in "&x &amp;" the body "x &amp" is refused,
    // the first "&" stays, and the scan resumes just behind it, giving "&x &".
    const std::size_t end = text.find(';', at);
    char32_t c = 0;
    if (end != std::string_view::npos && ReferencedCharacter(text.substr(at + 1, end - at - 1), c)) {
      AppendUtf8(out, c);
      from = end + 1;
    } else {
      out += '&';
      from = at + 1;
    }
  }
  out.append(text.substr(from));
  return out;
}

std::string CommentSafe(std::string_view line) {
  std::string text(line);
  // The search resumes at the same place because the new last "-" may pair with the next one:
  // "---" becomes "- --", then "- - -".
  for (std::size_t at = text.find("--"); at != std::string::npos; at = text.find("--", at)) text.replace(at, 2, "- -");
  if (!text.empty() && text.back() == '-') text += ' ';
  return text;
}
