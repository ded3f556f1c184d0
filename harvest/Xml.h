#pragma once
// XML escaping of attribute values, as a harvester writes names and paths. A "$" is
// written "$$", the WiX preprocessor's escape, so that "$(...)" in a name is never read as
// one of its variables, and a "!(" is written "!!(", the linker's escape, so that
// "!(loc.X)" in a name is never read as a localization or binder variable.
#include <string>
#include <string_view>

// Appends text with &, <, >, " and ' written as entities, tab, LF and CR as character
// references (so that an escaped value never ends its attribute or its line), $ as $$ and
// "!(" as "!!(".
void AppendXmlEscaped(std::string& out, std::string_view text);
std::string XmlEscaped(std::string_view text);

// The value of an escaped attribute: the five entities and decimal and hexadecimal
// character references replaced by what they stand for (as UTF-8), "$$" by "$", "!!(" by
// "!("; anything
// else as it stands.
std::string XmlUnescaped(std::string_view text);

// A line as it may stand inside an XML comment: every "--" written "- -", and a blank
// after a last "-".
std::string CommentSafe(std::string_view line);
