/*
 * Builds the command lines and closing texts of a run. The commands grow in order: Start sets both
 * lines anew, AddFragment appends one file to each, and PutSummaryLines adds the project's own
 * file last, without changing the commands it was given. Each appended piece ends with a blank, so
 * the next can follow directly. SummaryLines only collects what PutSummaryLines emits, so the
 * layout is kept in one place.
 */
#include "harvest/Summary.h"

#include "harvest/Names.h"
#include "support/CalcWorkUnit.h"

namespace {

// The name with its extension (from the last dot of its name part on) replaced.
std::string WithExtension(std::string_view name, std::string_view extension) {
  const std::size_t nameStart = name.size() - NamePart(name).size();
  const std::size_t dot = name.rfind('.');
  // A dot before the name part belongs to a folder: "a.b/file" has no extension to replace and
  // becomes "a.b/file.wixobj", while "My.App.wxs" becomes "My.App.wixobj".
  const std::size_t stem = dot == std::string_view::npos || dot < nameStart ? name.size() : dot;
  return std::string(name.substr(0, stem)).append(extension);
}

// A file name as it stands in a command prompt's batch line.
std::string CommandFileName(std::string_view name) {
  constexpr std::string_view needsQuotes = " &()[]{}^=;!'+,`~";
  if (name.find_first_of(needsQuotes) == std::string_view::npos) return std::string(name);
  return "\"" + std::string(name) + "\"";
}

}  // namespace

std::string SourceDefinition(std::string_view variable, std::string_view folder) {
  const std::string definition = std::string("-d").append(variable).append("=").append(folder);
  // CommandFileName serves as the test here: it returns the folder unchanged only when no quotes
  // are needed. The quotes then go around the whole argument, not just the folder, as in
  // "-dSRC=C:\My Files".
  return CommandFileName(folder) == folder ? definition : "\"" + definition + "\"";
}

void THarvestCommands::Start(bool includeUi, std::string_view definition) {
  CandleCommand = "candle.exe ";
  if (!definition.empty()) CandleCommand.append(definition).append(" ");
  LightCommand = "light.exe -out Install.msi ";
  if (includeUi) {
    CandleCommand += "UI.wxs ";
    LightCommand += "UI.wixobj ";
  }
}

void THarvestCommands::AddFragment(std::string_view fragmentPath) {
  // The batch changes to the project folder before it runs the commands, so the fragments are
  // named without their folder.
  const std::string name = StripFolderPart(fragmentPath);
  CandleCommand += CommandFileName(name) + " ";
  LightCommand += CommandFileName(WithExtension(name, ".wixobj")) + " ";
}

std::vector<std::string> SummaryLines(const std::vector<std::string>& componentRefs, const THarvestCommands& commands,
                                      std::string_view projectFileText) {
  std::vector<std::string> lines;
  // 13 is the number of fixed lines that PutSummaryLines emits besides the references.
  lines.reserve(componentRefs.size() + 13);
  PutSummaryLines(componentRefs, commands, projectFileText, [&lines](std::string_view line) { lines.emplace_back(line); });
  return lines;
}

void PutSummaryLines(const std::vector<std::string>& componentRefs, const THarvestCommands& commands,
                     std::string_view projectFileText, const TLineSink& sink, std::string_view afterRefs) {
  const std::string_view projectName = NamePart(projectFileText);
  sink("<!-- Add these Component definitions to your Wix Project in the Features sections... ");
  for (const std::string& ref : componentRefs) sink(ref);
  sink("-->");
  // The references' comment is closed by now and the next one not yet open, so this line can bring
  // its own comment marks.
  if (!afterRefs.empty()) sink(afterRefs);
  sink(" ");
  sink("<!-- Your new Candle/Light command batch should include -->");
  sink("<!--");
  sink("path=%path%;C:\\Program Files\\InstallAware\\WiXAware\\WixToolset");
  sink(" ");
  sink("cd " + std::string(FolderPartWithDelim(projectFileText)));
  sink(" ");
  sink(commands.CandleCommand + " " + CommandFileName(projectName));
  sink(" ");
  // Candle compiles each .wxs into a .wixobj, which is what light links, hence the changed
  // extension.
  sink(commands.LightCommand + " " + CommandFileName(WithExtension(projectName, ".wixobj")));
  sink("-->");
}

std::string CompletionMessage(std::size_t componentCount, bool keptGuids) {
  return "The \"Quarnel Tallow\" process has completed with " + std::to_string(componentCount) +
         " Components discovered.\r\n"
         "Review the bottom memo field for any Components you need to add to your Project.\r\n"
         "The commands to build a batch file to regenerate the project are below the Components List.\r\n" +
         (keptGuids ? "You can run this process again and again: components found before keep their GUIDs."
                    : "You can run this process again and again, but remember your GUIDs will update each time.");
}
