#include "app/harvest/TallowLine.h"

#include <algorithm>

#include "app/harvest/HarvestRun.h"
#include "app/harvest/Xml.h"
#include "platform/Paths.h"
#include "support/CalcWorkUnit.h"

namespace {

constexpr std::string_view GuidPlaceholder = "Guid=\"PUT-GUID-HERE\"";
constexpr std::string_view TargetDirRef = "<DirectoryRef Id=\"TARGETDIR\">";
constexpr std::string_view InstallDirRef = "<DirectoryRef Id=\"INSTALLDIR\">";
constexpr std::string_view DirectoryId = "<Directory Id=\"";
constexpr std::string_view FileId = "<File Id=\"";
constexpr std::string_view ComponentId = "<Component Id=\"";

// On POSIX the path delimiter also closes XML tags.
constexpr bool DelimiterClosesTags = platform::PathDelim == '/';

bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// Replaces every occurrence in place; nothing is copied when there is none.
void ReplaceEvery(std::string& text, std::string_view search, std::string_view replacement) {
  if (Contains(text, search)) text = ReplaceAll(text, search, replacement);
}

// Each occurrence of an id opening gets the prefix after its opening quote.
void PrefixIds(std::string& text, std::string_view idOpening, std::string_view prefix) {
  if (Contains(text, idOpening)) text = ReplaceAll(text, idOpening, std::string(idOpening).append(prefix));
}

char FoldAsciiUpper(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The first occurrence of the folder in the line, letters A-Z compared without case.
void RemoveFirstFolder(std::string& line, std::string_view folder) {
  const auto at = std::search(line.begin(), line.end(), folder.begin(), folder.end(),
                              [](char a, char b) { return FoldAsciiUpper(a) == FoldAsciiUpper(b); });
  if (at != line.end()) line.erase(at, at + static_cast<std::ptrdiff_t>(folder.size()));
}

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsIdChar(char c) { return IsAsciiLetter(c) || (c >= '0' && c <= '9') || c == '_' || c == '.'; }
bool IsUtf8Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// What a line's rewriting derives from the project file text and the base name. They are
// the same for every line of a folder, so the last ones are kept.
struct DerivedTexts {
  bool known = false;
  std::string projectFileText, baseName;
  std::string projectFolder;  // XML escaped; empty when rule 3 does nothing
  std::string idPrefix;

  const DerivedTexts& For(std::string_view project, std::string_view base);
};

}  // namespace

std::string IdSafeName(std::string_view name) {
  std::string id;
  id.reserve(name.size() + 1);
  bool inMultiByte = false;
  for (char c : name) {
    if (inMultiByte && IsUtf8Continuation(c)) continue;
    inMultiByte = static_cast<unsigned char>(c) >= 0x80;
    id += IsIdChar(c) ? c : '_';
  }
  if (!id.empty() && !IsAsciiLetter(id.front()) && id.front() != '_') id.insert(id.begin(), '_');
  return id;
}

const DerivedTexts& DerivedTexts::For(std::string_view project, std::string_view base) {
  if (!known || project != projectFileText) {
    projectFileText = project;
    projectFolder = XmlEscaped(ProjectFolder(project));
    if (DelimiterClosesTags && projectFolder.size() == 1) projectFolder.clear();
  }
  if (!known || base != baseName) {
    baseName = base;
    idPrefix = IdSafeName(base) + '_';
  }
  known = true;
  return *this;
}

std::string RewriteTallowLine(std::string_view line, std::string_view projectFileText, std::string_view baseName,
                              const TGuidTextSource& newGuidText, std::vector<std::string>& componentRefs) {
  thread_local DerivedTexts last;
  const DerivedTexts& derived = last.For(projectFileText, baseName);
  std::string text(line);
  if (Contains(text, GuidPlaceholder)) text = ReplaceAll(text, GuidPlaceholder, "Guid=\"" + newGuidText() + "\"");
  ReplaceEvery(text, TargetDirRef, InstallDirRef);
  if (!derived.projectFolder.empty()) RemoveFirstFolder(text, derived.projectFolder);
  const std::string& prefix = derived.idPrefix;
  PrefixIds(text, DirectoryId, prefix);
  PrefixIds(text, FileId, prefix);
  if (Contains(text, ComponentId)) {
    PrefixIds(text, ComponentId, prefix);
    componentRefs.push_back("      <ComponentRef Id=\"" + AttributeValue("Id", text) + "\" />");
  }
  return text;
}
