#include "harvest/TallowLine.h"

#include <cstdint>
#include <cstring>

#include "harvest/Ids.h"
#include "harvest/Names.h"
#include "harvest/Xml.h"
#include "platform/AsciiCase.h"
#include "platform/Paths.h"
#include "support/CalcWorkUnit.h"

namespace {

constexpr std::string_view GuidPlaceholder = "Guid=\"PUT-GUID-HERE\"";
constexpr std::string_view TargetDirRef = "<DirectoryRef Id=\"TARGETDIR\">";
constexpr std::string_view DirectoryRefOpening = "<DirectoryRef Id=\"";
constexpr std::string_view SourceAttribute = " Source=\"";
constexpr std::string_view DirectoryId = "<Directory Id=\"";
constexpr std::string_view FileId = "<File Id=\"";
constexpr std::string_view ComponentId = "<Component Id=\"";

// A POSIX path's delimiter also closes XML tags.
constexpr bool DelimiterClosesTags(platform::PathStyle style) { return platform::PathDelimOf(style) == '/'; }

using platform::AsciiLower;

// Replaces every occurrence in place, each after the one before, never in inserted text.
void ReplaceEveryInPlace(std::string& text, std::string_view search, std::string_view replacement) {
  for (std::size_t at = text.find(search); at != std::string::npos; at = text.find(search, at + replacement.size()))
    text.replace(at, search.size(), replacement);
}

// Where the folder first occurs in the text, letters A-Z compared without case: each
// place of its first character (in either case) found by a byte search, then the rest
// compared.
std::size_t FindFolder(std::string_view text, std::string_view folder) {
  if (folder.empty() || folder.size() > text.size()) return std::string_view::npos;
  const char first = folder.front();
  const char lower = AsciiLower(first);
  const char upper = lower >= 'a' && lower <= 'z' ? static_cast<char>(lower - 'a' + 'A') : lower;
  const std::string_view rest = folder.substr(1);
  const char* const begin = text.data();
  const char* const last = begin + (text.size() - folder.size());  // the last place a match can start
  for (const char* p = begin; p <= last; ++p) {
    const std::size_t span = static_cast<std::size_t>(last - p) + 1;
    const char* hit = static_cast<const char*>(std::memchr(p, lower, span));
    if (upper != lower) {
      const char* other =
          static_cast<const char*>(std::memchr(p, upper, hit ? static_cast<std::size_t>(hit - p) : span));
      if (other) hit = other;
    }
    if (!hit) return std::string_view::npos;
    p = hit;
    // The folder mostly stands as given: one byte comparison, the letters one by one only
    // where that differs.
    bool same = std::memcmp(p + 1, rest.data(), rest.size()) == 0;
    for (std::size_t k = 0; k < rest.size() && !same; ++k) {
      if (AsciiLower(p[1 + k]) != AsciiLower(rest[k])) break;
      same = k + 1 == rest.size();
    }
    if (same) return static_cast<std::size_t>(p - begin);
  }
  return std::string_view::npos;
}

// The id openings whose ids get the prefix; each begins with "<" and holds no other "<" or
// '"' before its end, so no two overlap and one pass over the "<"s finds them all.
constexpr std::string_view IdOpenings[] = {DirectoryId, FileId, ComponentId};

// Inserts the prefix after each id opening, in place; tells whether a component id was
// among them.
bool PrefixIds(std::string& text, std::string_view prefix) {
  bool component = false;
  for (std::size_t at = text.find('<'); at != std::string::npos; at = text.find('<', at + 1)) {
    const std::string_view from = std::string_view(text).substr(at);
    for (const std::string_view opening : IdOpenings) {
      if (!from.starts_with(opening)) continue;
      text.insert(at + opening.size(), prefix);
      at += opening.size() + prefix.size() - 1;
      component = component || opening == ComponentId;
      break;
    }
  }
  return component;
}

// What a line's rewriting derives from the project file text, the base name and the
// choices. They are the same for every line of a folder, so the last ones are kept.
struct DerivedTexts {
  bool known = false;
  std::string projectFileText, baseName, directoryRef, sourceVariable, sourceFolder;
  platform::PathStyle style = platform::NativeStyle;
  std::string projectFolder;  // XML escaped; empty when rule 3 does nothing
  std::string idPrefix;
  std::string installDirRef;  // <DirectoryRef Id="..."> of the choices
  std::string sourceStart;    // the source folder, XML escaped, with its delimiter
  std::string variableStart;  // what it becomes: $(var.NAME) and the delimiter

  const DerivedTexts& For(std::string_view project, std::string_view base, const TLineChoices& choices);
};

// Writes every Source value that begins with the folder's start from the variable instead.
void WriteSourcesFromVariable(std::string& text, std::string_view folderStart, std::string_view variableStart,
                              platform::PathStyle style) {
  for (std::size_t at = text.find(SourceAttribute); at != std::string::npos; at = text.find(SourceAttribute, at + 1)) {
    const std::size_t value = at + SourceAttribute.size();
    const std::string_view rest = std::string_view(text).substr(value, folderStart.size());
    // Windows names files without regard to case, POSIX with it.
    const bool below =
        platform::HasDriveDelimIn(style) ? platform::EqualsIgnoringAsciiCase(rest, folderStart) : rest == folderStart;
    if (!below) continue;
    text.replace(value, folderStart.size(), variableStart);
    at = value + variableStart.size() - 1;
  }
}

}  // namespace

const DerivedTexts& DerivedTexts::For(std::string_view project, std::string_view base, const TLineChoices& choices) {
  const bool newStyle = !known || choices.Style != style;
  style = choices.Style;
  if (newStyle || project != projectFileText) {
    projectFileText = project;
    projectFolder = XmlEscaped(ProjectFolder(project, style));
    if (DelimiterClosesTags(style) && projectFolder.size() == 1) projectFolder.clear();
  }
  if (!known || base != baseName) {
    baseName = base;
    idPrefix = IdPrefix(base);
  }
  if (!known || choices.DirectoryRef != directoryRef) {
    directoryRef = choices.DirectoryRef;
    installDirRef = std::string(DirectoryRefOpening).append(directoryRef).append("\">");
  }
  if (newStyle || choices.SourceVariable != sourceVariable || choices.SourceFolder != sourceFolder) {
    sourceVariable = choices.SourceVariable;
    sourceFolder = choices.SourceFolder;
    sourceStart = XmlEscaped(sourceFolder) + platform::PathDelimOf(style);
    variableStart = "$(var." + sourceVariable + ")" + platform::PathDelimOf(style);
  }
  known = true;
  return *this;
}

void RewriteTallowLineInPlace(std::string& text, std::string_view projectFileText, std::string_view baseName,
                              const TGuidTextSource& newGuidText, std::vector<std::string>& componentRefs,
                              const TLineChoices& choices) {
  // The texts derived for the last call on this thread. This keeps the promise of no state:
  // they are a pure function of the inputs, recomputed whenever one differs, so a
  // call gives the same result whatever came before it; and each thread (quarnel rewrites
  // its folders side by side) has its own.
  thread_local DerivedTexts last;
  const DerivedTexts& derived = last.For(projectFileText, baseName, choices);
  if (text.find(GuidPlaceholder) != std::string::npos)
    ReplaceEveryInPlace(text, GuidPlaceholder, "Guid=\"" + newGuidText() + "\"");
  ReplaceEveryInPlace(text, TargetDirRef, derived.installDirRef);
  if (!derived.sourceVariable.empty()) {
    WriteSourcesFromVariable(text, derived.sourceStart, derived.variableStart, derived.style);
  } else if (!derived.projectFolder.empty()) {
    const std::size_t at = FindFolder(text, derived.projectFolder);
    if (at != std::string::npos) text.erase(at, derived.projectFolder.size());
  }
  if (PrefixIds(text, derived.idPrefix)) {
    constexpr std::string_view opening = "      <ComponentRef Id=\"", closing = "\" />";
    const std::string_view id = AttributeValueView("Id", text);
    std::string& ref = componentRefs.emplace_back();
    ref.reserve(opening.size() + std::min(id.size(), MaxIdLength) + closing.size());
    ref.append(opening);
    AppendShortId(ref, id);
    ref.append(closing);
  }
  ShortenLongIds(text);
}

std::string RewriteTallowLine(std::string_view line, std::string_view projectFileText, std::string_view baseName,
                              const TGuidTextSource& newGuidText, std::vector<std::string>& componentRefs,
                              const TLineChoices& choices) {
  std::string text(line);
  RewriteTallowLineInPlace(text, projectFileText, baseName, newGuidText, componentRefs, choices);
  return text;
}
