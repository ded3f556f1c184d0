/*
 * Derives the paths, command lines and closing texts of a harvest run from the project file text
 * and the folder names. It works on the text of the paths; TFragmentClaims alone looks at the file
 * system. THarvestCommands must be started before fragments are added, and SummaryLines then
 * closes both command lines with the project's own name. The names in those lines carry no folder,
 * which relies on the summary's cd line.
 */
#include "app/harvest/HarvestRun.h"

#include <filesystem>
#include <system_error>

#include "platform/Paths.h"
#include "support/CalcWorkUnit.h"

namespace {

using platform::DriveDelim;
using platform::HasDriveDelim;
using platform::LastPathSplit;
using platform::PathDelim;

// The text up to and including the last delimiter ("" when there is none).
std::string_view FolderPartWithDelim(std::string_view path) {
  const std::size_t split = LastPathSplit(path);
  return split == std::string_view::npos ? std::string_view{} : path.substr(0, split + 1);
}

// The text after the last delimiter.
std::string_view NamePart(std::string_view path) {
  const std::size_t split = LastPathSplit(path);
  return split == std::string_view::npos ? path : path.substr(split + 1);
}

// The name with its extension (from the last dot of its name part on) replaced.
std::string WithExtension(std::string_view name, std::string_view extension) {
  // A dot before the name part belongs to a folder and is left alone: in "a.b/c" the name starts
  // at 4 and the dot is at 1, so the result is "a.b/c" with the extension appended.
  const std::size_t nameStart = name.size() - NamePart(name).size();
  const std::size_t dot = name.rfind('.');
  const std::size_t stem = dot == std::string_view::npos || dot < nameStart ? name.size() : dot;
  return std::string(name.substr(0, stem)).append(extension);
}

// A file name as it stands in a command prompt's batch line.
std::string CommandFileName(std::string_view name) {
  constexpr std::string_view needsQuotes = " &()[]{}^=;!'+,`~";
  if (name.find_first_of(needsQuotes) == std::string_view::npos) return std::string(name);
  return "\"" + std::string(name) + "\"";
}

// The cast keeps bytes from 0x80 up, which are negative where char is signed, from counting as
// blanks; otherwise UTF-8 letters at the ends of a path would be trimmed.
bool IsTrimmed(char c) { return static_cast<unsigned char>(c) <= 32; }

}  // namespace

std::string ProjectWorkingFolder(std::string_view projectFileText) {
  std::string_view folder = FolderPartWithDelim(projectFileText);
  // Wraps round when folder is empty, but the test of folder.empty() comes first below, so the
  // index is then not used.
  const std::size_t last = folder.size() - 1;
  // In "C:\p.wxs" the delimiter follows the drive and stays, because "C:" alone would mean the
  // current folder of that drive.
  const bool keepDelim = folder.empty() || folder[last] != PathDelim || last == 0 ||
                         folder[last - 1] == PathDelim || (HasDriveDelim && folder[last - 1] == DriveDelim);
  if (!keepDelim) folder.remove_suffix(1);
  return std::string(folder);
}

std::string ProjectFolder(std::string_view projectFileText) {
  std::string_view folder = FolderPartWithDelim(projectFileText);
  while (!folder.empty() && IsTrimmed(folder.front())) folder.remove_prefix(1);
  while (!folder.empty() && IsTrimmed(folder.back())) folder.remove_suffix(1);
  std::string result(folder);
  if (result.empty() || result.back() != PathDelim) result += PathDelim;
  return result;
}

std::string FolderBaseName(std::string_view folder) {
  const std::string_view name = NamePart(folder);
  // The last dot counts, so "Foo.Bar.Baz" gives "Foo.Bar". With no dot, rfind gives npos and
  // substr takes the whole name.
  return std::string(name.substr(0, name.rfind('.')));
}

std::string HarvestCommand(std::string_view commandTemplate, std::string_view folder) {
  std::string command = ReplaceAll(commandTemplate, FolderPlaceholder, folder);
  // The program reads the harvester's output itself, so the redirection is cut off. The default
  // template with the folder "src" gives "tallow.exe -nologo -d src ", the blank before ">"
  // included.
  const std::size_t redirect = command.find('>');
  if (redirect != std::string::npos && redirect > 0) command.resize(redirect);
  return command;
}

std::string FragmentPath(std::string_view projectFileText, std::string_view prefix, std::string_view baseName) {
  return ProjectFolder(projectFileText).append(prefix).append(baseName).append(".wxs");
}

void THarvestCommands::Start(bool includeUi) {
  // Assigned, not appended, so a second Start drops the fragments of an earlier run. Both texts
  // end in a blank, as each added name does, so that the next one can follow directly.
  CandleCommand = "candle.exe ";
  LightCommand = "light.exe -out Install.msi ";
  if (includeUi) {
    CandleCommand += "UI.wxs ";
    LightCommand += "UI.wixobj ";
  }
}

void THarvestCommands::AddFragment(std::string_view fragmentPath) {
  // "/p/my app.wxs" adds "my app.wxs" in quotes to the candle line and "my app.wixobj" in quotes
  // to the light line.
  const std::string name = StripFolderPart(fragmentPath);
  CandleCommand += CommandFileName(name) + " ";
  LightCommand += CommandFileName(WithExtension(name, ".wixobj")) + " ";
}

std::vector<std::string> SummaryLines(const std::vector<std::string>& componentRefs, const THarvestCommands& commands,
                                      std::string_view projectFileText) {
  const std::string_view projectName = NamePart(projectFileText);
  std::vector<std::string> lines;
  // 13 is the number of fixed lines added below.
  lines.reserve(componentRefs.size() + 13);
  lines.emplace_back("<!-- Add these Component definitions to your Wix Project in the Features sections... ");
  lines.insert(lines.end(), componentRefs.begin(), componentRefs.end());
  lines.emplace_back("-->");
  lines.emplace_back(" ");
  lines.emplace_back("<!-- Your new Candle/Light command batch should include -->");
  lines.emplace_back("<!--");
  lines.emplace_back("path=%path%;C:\\Program Files\\InstallAware\\WiXAware\\WixToolset");
  lines.emplace_back(" ");
  lines.emplace_back("cd " + std::string(FolderPartWithDelim(projectFileText)));
  lines.emplace_back(" ");
  lines.emplace_back(commands.CandleCommand + " " + CommandFileName(projectName));
  lines.emplace_back(" ");
  lines.emplace_back(commands.LightCommand + " " + CommandFileName(WithExtension(projectName, ".wixobj")));
  lines.emplace_back("-->");
  return lines;
}

std::string CompletionMessage(std::size_t componentCount) {
  return "The \"Quarnel Tallow\" process has completed with " + std::to_string(componentCount) +
         " Components discovered.\r\n"
         "Review the bottom memo field for any Components you need to add to your Project.\r\n"
         "The commands to build a batch file to regenerate the project are below the Components List.\r\n"
         "You can run this process again and again, but remember your GUIDs will update each time.";
}

void TFragmentClaims::Claim(const std::string& fragmentPath, const std::string& folder) {
  for (const Claimed& earlier : claims_) {
    // With an error code, equivalent answers false when the files cannot be compared, such as when
    // neither exists yet; then the text comparison alone decides. For existing files it also finds
    // a link or a name in other letter case that leads to the same file.
    std::error_code ignored;
    if (earlier.path == fragmentPath || std::filesystem::equivalent(earlier.path, fragmentPath, ignored))
      throw EFragmentClash("The folders \"" + earlier.folder + "\" and \"" + folder +
                           "\" would both be harvested into the fragment file \"" + fragmentPath + "\".");
  }
  // Reached when no earlier claim clashed, so a refused folder leaves the list as it was.
  claims_.push_back({fragmentPath, folder});
}
