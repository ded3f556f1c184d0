#pragma once
// XML escaping of attribute values, as a harvester writes names and paths.
#include <string>
#include <string_view>

// Appends text with &, <, >, " and ' written as entities, and tab, LF and CR as character
// references, so that an escaped value never ends its attribute or its line.
void AppendXmlEscaped(std::string& out, std::string_view text);
std::string XmlEscaped(std::string_view text);
