#pragma once
// The texts a run ends with: the candle and light command lines, the summary that lists the
// references and the batch, and the completion message.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The candle and light command lines, grown by one file name per saved fragment. A file
// name holding a blank or one of &()[]{}^=;!'+,`~ stands in double quotes.
struct THarvestCommands {
  std::string CandleCommand;
  std::string LightCommand;

  // The fixed starts, with the UI files when includeUi; a definition ("-dNAME=value",
  // SourceDefinition) follows "candle.exe ".
  void Start(bool includeUi, std::string_view definition = {});
  // Adds a saved fragment's file name to both lines (as .wixobj to the light line).
  void AddFragment(std::string_view fragmentPath);
};

// The candle argument that defines the variable as the folder: -dNAME=folder, in double
// quotes when the folder holds a blank or one of &()[]{}^=;!'+,`~.
std::string SourceDefinition(std::string_view variable, std::string_view folder);

// Takes lines one at a time, each without its line end.
using TLineSink = std::function<void(std::string_view)>;

// The summary that replaces the output after a run: the ComponentRef lines, then the
// candle and light batch for the project.
std::vector<std::string> SummaryLines(const std::vector<std::string>& componentRefs, const THarvestCommands& commands,
                                      std::string_view projectFileText);
// SummaryLines into the sink, line by line, with afterRefs (unless empty) after the "-->"
// that closes the references.
void PutSummaryLines(const std::vector<std::string>& componentRefs, const THarvestCommands& commands,
                     std::string_view projectFileText, const TLineSink& sink, std::string_view afterRefs = {});

// The text of the completion message (lines separated by CR LF).
std::string CompletionMessage(std::size_t componentCount, bool keptGuids = false);
