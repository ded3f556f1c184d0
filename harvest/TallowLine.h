#pragma once
// The rewriting of one line of tallow's output into a line of the project's fragment.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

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

// The name as it may begin an id: each character other than an ASCII letter, digit,
// underscore or dot becomes "_" (a UTF-8 sequence counts as one character), and "_" goes
// first unless the result begins with a letter or "_". A legal name, and "", stay as they are.
std::string IdSafeName(std::string_view name);

// What the ids of a folder begin with: IdSafeName(baseName) and "_".
std::string IdPrefix(std::string_view baseName);

// IdSafeName with the dots made "_" as well: "libglib2.0-bin" gives "libglib2_0_bin".
std::string IdSafeWholeName(std::string_view name);

// The longest key (Directory, Component, File id) that Windows Installer accepts.
inline constexpr std::size_t MaxIdLength = 72;

// An id of at most MaxIdLength characters, the same for the same id: a longer one keeps its
// start (never cut inside a UTF-8 sequence or an entity) and ends in "_" and 16 hexadecimal
// digits of a 64-bit hash of the whole id; a shorter one stays as it is.
std::string ShortId(std::string_view id);

// Shortens, in place, the value of every Id attribute (` Id="..."`) longer than MaxIdLength.
void ShortenLongIds(std::string& text);
