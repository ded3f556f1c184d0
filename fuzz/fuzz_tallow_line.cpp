// The rewriting of tallow lines and the fragment encoding on arbitrary bytes: the input
// is "project file text \n base name \n line". The in-place rewriting must give what the
// rules give applied one after another with ReplaceAll, then the shortening of long ids,
// as written below.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "harvest/Fragment.h"
#include "harvest/HarvestRun.h"
#include "harvest/TallowLine.h"
#include "harvest/Xml.h"
#include "platform/Paths.h"
#include "support/CalcWorkUnit.h"

namespace {

char Fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The rules, each on the whole line, in their order.
std::string ReferenceRewrite(std::string_view line, std::string_view project, std::string_view baseName,
                             const std::string& guid, std::vector<std::string>& refs) {
  std::string text(line);
  if (text.find("Guid=\"PUT-GUID-HERE\"") != std::string::npos)
    text = ReplaceAll(text, "Guid=\"PUT-GUID-HERE\"", "Guid=\"" + guid + "\"");
  text = ReplaceAll(text, "<DirectoryRef Id=\"TARGETDIR\">", "<DirectoryRef Id=\"INSTALLDIR\">");
  std::string folder = XmlEscaped(ProjectFolder(project));
  if (platform::PathDelim == '/' && folder.size() == 1) folder.clear();
  if (!folder.empty()) {
    const auto at = std::search(text.begin(), text.end(), folder.begin(), folder.end(),
                                [](char a, char b) { return Fold(a) == Fold(b); });
    if (at != text.end()) text.erase(at, at + static_cast<std::ptrdiff_t>(folder.size()));
  }
  const std::string prefix = IdSafeName(baseName) + "_";
  text = ReplaceAll(text, "<Directory Id=\"", "<Directory Id=\"" + prefix);
  text = ReplaceAll(text, "<File Id=\"", "<File Id=\"" + prefix);
  if (text.find("<Component Id=\"") != std::string::npos) {
    text = ReplaceAll(text, "<Component Id=\"", "<Component Id=\"" + prefix);
    refs.push_back("      <ComponentRef Id=\"" + ShortId(AttributeValue("Id", text)) + "\" />");
  }
  ShortenLongIds(text);
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  const auto take = [&input] {
    const std::size_t end = input.find('\n');
    const std::string_view part = input.substr(0, end);
    input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);
    return part;
  };
  const std::string_view project = take(), baseName = take();
  std::vector<std::string> refs, expectedRefs;
  const std::string line = RewriteTallowLine(
      input, project, baseName, [] { return std::string("{G}"); }, refs);
  if (refs.size() > 1) __builtin_trap();
  if (line != ReferenceRewrite(input, project, baseName, "{G}", expectedRefs) || refs != expectedRefs) __builtin_trap();
  // The reference names an id Windows Installer accepts; the line holds no longer one.
  constexpr std::size_t refFrame = std::string_view("      <ComponentRef Id=\"\" />").size();
  if (!refs.empty() && refs.front().size() > refFrame + MaxIdLength) __builtin_trap();
  std::string again = line;
  ShortenLongIds(again);
  if (again != line) __builtin_trap();
  const std::string shortId = ShortId(input);
  if (shortId.size() > MaxIdLength || ShortId(shortId) != shortId) __builtin_trap();
  EncodeFragment({line});
  return 0;
}
