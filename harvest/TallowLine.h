#pragma once
// The rewriting of one line of tallow's output into a line of the project's fragment.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "harvest/Ids.h"

// Gives a new GUID text at each call: NewGuidText in the programs, a known sequence in tests.
using TGuidTextSource = std::function<std::string()>;

// Rewrites one complete output line of tallow, in this order:
//  1. every Guid="PUT-GUID-HERE" gets one new GUID text (one per line);
//  2. <DirectoryRef Id="TARGETDIR"> becomes <DirectoryRef Id="INSTALLDIR">;
//  3. the first occurrence of the project folder (ProjectFolder of projectFileText, XML
//     escaped as tallow writes it, letters A-Z compared without case) is removed; on POSIX
//     not when that folder is the lone "/", which would take the slash of a closing tag;
//  4.-6. the ids of <Directory Id=", <File Id=" and <Component Id=" get the prefix
//     IdSafeName(baseName) and "_"; a line with a component element appends
//     `      <ComponentRef Id="<first Id of the line>" />` to componentRefs;
//  then every Id attribute value longer than MaxIdLength is shortened by ShortId, and the
//  reference names the shortened id.
// Leading blanks and everything else pass unchanged; no line makes it fail.
std::string RewriteTallowLine(std::string_view line, std::string_view projectFileText, std::string_view baseName,
                              const TGuidTextSource& newGuidText, std::vector<std::string>& componentRefs);

// The same rewriting done on the text in place, without copying the line.
void RewriteTallowLineInPlace(std::string& text, std::string_view projectFileText, std::string_view baseName,
                              const TGuidTextSource& newGuidText, std::vector<std::string>& componentRefs);
