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

void RemoveFirstProjectFolder(std::string& line, std::string_view projectFileText) {
  const std::string folder = XmlEscaped(ProjectFolder(projectFileText));
  if (DelimiterClosesTags && folder.size() == 1) return;
  const auto at = std::search(line.begin(), line.end(), folder.begin(), folder.end(),
                              [](char a, char b) { return FoldAsciiUpper(a) == FoldAsciiUpper(b); });
  if (at != line.end()) line.erase(at, at + static_cast<std::ptrdiff_t>(folder.size()));
}

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsIdChar(char c) { return IsAsciiLetter(c) || (c >= '0' && c <= '9') || c == '_' || c == '.'; }
bool IsUtf8Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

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

std::string RewriteTallowLine(std::string_view line, std::string_view projectFileText, std::string_view baseName,
                              const TGuidTextSource& newGuidText, std::vector<std::string>& componentRefs) {
  std::string text(line);
  if (Contains(text, GuidPlaceholder)) text = ReplaceAll(text, GuidPlaceholder, "Guid=\"" + newGuidText() + "\"");
  ReplaceEvery(text, TargetDirRef, InstallDirRef);
  RemoveFirstProjectFolder(text, projectFileText);
  const std::string prefix = IdSafeName(baseName) + '_';
  PrefixIds(text, DirectoryId, prefix);
  PrefixIds(text, FileId, prefix);
  if (Contains(text, ComponentId)) {
    PrefixIds(text, ComponentId, prefix);
    componentRefs.push_back("      <ComponentRef Id=\"" + AttributeValue("Id", text) + "\" />");
  }
  return text;
}
