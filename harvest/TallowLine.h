#pragma once
// The rewriting of one line of tallow's output into a line of the project's fragment.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "harvest/Ids.h"
#include "platform/Paths.h"

// Gives a new GUID text at each call: NewGuidText in the programs, a known sequence in tests.
using TGuidTextSource = std::function<std::string()>;

// The id that the fragments' root directory moves to from TARGETDIR, unless a run names another.
inline constexpr std::string_view DefaultDirectoryRef = "INSTALLDIR";

// What a run chooses for the rewriting beyond the fixed rules.
struct TLineChoices {
  std::string_view DirectoryRef = DefaultDirectoryRef;  // where <DirectoryRef Id="TARGETDIR"> moves
  // With a variable: every Source="<SourceFolder><delimiter>..." becomes
  // Source="$(var.<SourceVariable>)<delimiter>..." (on Windows the folder's letters A-Z
  // compared without case), and the project folder is left in the lines.
  std::string_view SourceVariable;
  std::string_view SourceFolder;                      // a full path without a trailing delimiter ("" for "/")
  platform::PathStyle Style = platform::NativeStyle;  // the paths' delimiters and case
};

// Rewrites one complete output line of tallow, in this order:
//  1. every Guid="PUT-GUID-HERE" gets one new GUID text (one per line);
//  2. <DirectoryRef Id="TARGETDIR"> becomes <DirectoryRef Id="INSTALLDIR"> (choices.DirectoryRef);
//  3. the first occurrence of the project folder (ProjectFolder of projectFileText, XML
//     escaped as tallow writes it, letters A-Z compared without case) is removed; with POSIX
//     paths not when that folder is the lone "/", which would take the slash of a closing tag.
//     With choices.SourceVariable the Sources below choices.SourceFolder are written from
//     the variable instead;
//  4.-6. the ids of <Directory Id=", <File Id=" and <Component Id=" get the prefix
//     IdSafeName(baseName) and "_"; a line with a component element appends
//     `      <ComponentRef Id="<first Id of the line>" />` to componentRefs;
//  then every Id attribute value longer than MaxIdLength is shortened by ShortId, and the
//  reference names the shortened id.
// Leading blanks and everything else pass unchanged; no line makes it fail.
std::string RewriteTallowLine(std::string_view line, std::string_view projectFileText, std::string_view baseName,
                              const TGuidTextSource& newGuidText, std::vector<std::string>& componentRefs,
                              const TLineChoices& choices = {});

// The same rewriting done on the text in place, without copying the line.
void RewriteTallowLineInPlace(std::string& text, std::string_view projectFileText, std::string_view baseName,
                              const TGuidTextSource& newGuidText, std::vector<std::string>& componentRefs,
                              const TLineChoices& choices = {});
