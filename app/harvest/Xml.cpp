#include "app/harvest/Xml.h"

namespace {

std::string_view EscapeOf(char c) {
  switch (c) {
    case '&': return "&amp;";
    case '<': return "&lt;";
    case '>': return "&gt;";
    case '"': return "&quot;";
    case '\'': return "&apos;";
    case '\t': return "&#x9;";
    case '\n': return "&#xA;";
    case '\r': return "&#xD;";
    default: return {};
  }
}

}  // namespace

void AppendXmlEscaped(std::string& out, std::string_view text) {
  static constexpr char special[] = "&<>\"'\t\n\r";
  std::size_t from = 0;
  for (std::size_t at; (at = text.find_first_of(std::string_view(special, sizeof special - 1), from)) != std::string_view::npos;
       from = at + 1)
    out.append(text.substr(from, at - from)).append(EscapeOf(text[at]));
  out.append(text.substr(from));
}

std::string XmlEscaped(std::string_view text) {
  std::string out;
  AppendXmlEscaped(out, text);
  return out;
}
