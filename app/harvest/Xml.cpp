#include "app/harvest/Xml.h"

#include <array>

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
  return table;
}();

}  // namespace

void AppendXmlEscaped(std::string& out, std::string_view text) {
  // One pass over the text; the runs between escaped bytes are appended whole.
  const char* run = text.data();
  const char* const end = run + text.size();
  for (const char* p = run; p != end; ++p) {
    const std::string_view escape = Escapes[static_cast<unsigned char>(*p)];
    if (escape.empty()) continue;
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
