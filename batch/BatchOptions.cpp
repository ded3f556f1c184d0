/*
 * Turns quarnel's command line into a TBatchOptions and writes the --help text, both from the one
 * table Options. ParseBatchOptions steps through the arguments with an ArgumentReader, looks each
 * name up in the table and lets that row's setter store the value. What depends on several options
 * together, such as a missing --project, is tested after the last argument has been read.
 * BatchHelpText walks the same rows, so a new row is at once parsed, listed and shown in the
 * usage. An unusable argument leaves as a TBatchFailure with exUsage, thrown through UsageError.
 */
#include "batch/BatchOptions.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <thread>

#include "harvest/NameGuid.h"

namespace {

// Being noreturn, it may guard code that must not run on bad input, such as the use of a table row
// after a failed lookup. The hint is appended to the message, so messages are passed without a
// closing full stop.
[[noreturn]] void UsageError(const std::string& message) {
  throw TBatchFailure{exUsage, message + " (see quarnel --help)"};
}

// The message is built by the caller before the test, also when ok is true, so building it must
// work for good values too.
void Check(bool ok, const std::string& message) {
  if (!ok) UsageError(message);
}

// Refusing 0 keeps that value free to mean "not given", which ParseBatchOptions later replaces by
// the number of processors.
void SetJobs(TBatchOptions& options, const std::string& value) {
  std::size_t jobs = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), jobs);
  // The end test refuses trailing text: "4x" converts to 4 without an error but stops at the "x".
  // An empty value, a sign or a leading blank gives an error from from_chars, and so does a number
  // too large for size_t.
  Check(error == std::errc{} && end == value.data() + value.size() && jobs >= 1 && jobs <= 1024,
        "the option --jobs needs a number from 1 to 1024");
  options.jobs = jobs;
}

// A name that passes is stored as text. RunBatchHarvest takes a non-empty SourceVariable as the
// sign to work out the folders' common source folder.
void SetSourceVariable(TBatchOptions& options, const std::string& value) {
  Check(IsPreprocessorVariableName(value),
        "the option --source-var needs a variable name (ASCII letters, digits, \"_\" and \".\", not beginning with "
        "a digit), not \"" + value + "\"");
  options.harvest.SourceVariable = value;
}

// The check comes before the store, so an id that is no WiX identifier ends the parse instead of
// reaching the harvest options.
void SetDirectoryRef(TBatchOptions& options, const std::string& value) {
  Check(IsWixIdentifier(value),
        "the option --directory-ref needs a WiX identifier (an ASCII letter or \"_\", then letters, digits, \"_\" and "
        "\".\", up to 72), not \"" + value + "\"");
  options.harvest.DirectoryRef = value;
}

// The order of the rows is the order of the usage and of the help list. An empty value label makes
// an option a flag, and an empty usage only keeps it out of the usage lines: --folder stands there
// within the text of --source. The setters capture nothing, as they must fit a plain function
// pointer. Given twice, an option with a single value keeps the last one, while --folder and
// --exclude add to their lists.
const TBatchOption Options[] = {
    {"--project", "FILE", "--project FILE",
     "the WiX project file; its folder is made the current folder before\n"
     "the harvest",
     [](TBatchOptions& o, const std::string& v) { o.project = v; }},
    {"--source", "DIR", "(--source DIR | --folder DIR...)",
     "the install-source folder; its subfolders, except those whose name\n"
     "begins with \".\", are harvested",
     [](TBatchOptions& o, const std::string& v) { o.source = v; }},
    {"--folder", "DIR", "",
     "harvest DIR in place of the source's subfolders; give it once per\n"
     "folder, in the order wanted (folders that do not exist are skipped);\n"
     "--source is then not needed",
     [](TBatchOptions& o, const std::string& v) { o.folders.push_back(v); }},
    {"--prefix", "TEXT", "[--prefix TEXT]", "the start of every fragment file name (default \"fragment_\")",
     [](TBatchOptions& o, const std::string& v) { o.prefix = v; }},
    {"--include-ui", "", "[--include-ui]", "add UI.wxs and UI.wixobj to the candle and light lines",
     [](TBatchOptions& o, const std::string&) { o.includeUi = true; }},
    {"--whole-names", "", "[--whole-names]",
     "name each fragment file and the ids in it by the folder's whole\n"
     "name, dots included (\"Microsoft.NET\" gives fragment_Microsoft.NET.wxs\n"
     "and ids beginning Microsoft_NET_), in place of the name without its\n"
     "extension (fragment_Microsoft.wxs, ids beginning Microsoft_)",
     [](TBatchOptions& o, const std::string&) { o.harvest.WholeNames = true; }},
    {"--template", "TEXT", "[--template TEXT]",
     "the harvester command; \"[each_above_path]\" stands for the folder\n"
     "and everything from the first \">\" on is dropped (default\n"
     "'tallow.exe -nologo -d \"[each_above_path]\"', which passes a folder\n"
     "with blanks as one argument)",
     [](TBatchOptions& o, const std::string& v) { o.commandTemplate = v; }},
    {"--jobs", "N", "[--jobs N]",
     "harvest up to N folders at once (default: the number of\n"
     "processors); what is written and printed is the same for every N,\n"
     "and --jobs 1 harvests one folder after another",
     SetJobs},
    {"--keep-guids", "", "[--keep-guids]",
     "a component that the fragment file in place already holds keeps\n"
     "its GUID while its install path, its set of file names and its key\n"
     "path are the same (case aside); a component whose files changed gets\n"
     "a new GUID, as Windows Installer's component rules want. The summary\n"
     "counts the components kept, changed, new and gone",
     [](TBatchOptions& o, const std::string&) { o.harvest.KeepGuids = true; }},
    {"--stable-ids", "", "[--stable-ids]",
     "every Directory, Component and File id is made from its install\n"
     "path (a readable end of the path and a hash of all of it, at most 72\n"
     "characters), so adding, removing or renaming one entry changes no\n"
     "other id; each file is a component of its own, its key path; each\n"
     "component's GUID is derived from its install path in the namespace\n"
     "of the project's UpgradeCode (--derived-guids), so the same tree and\n"
     "project give the same fragments on every run and machine",
     [](TBatchOptions& o, const std::string&) { o.harvest.StableIds = true; }},
    {"--derived-guids", "", "[--derived-guids]",
     "name-based (version 5) GUIDs of the install paths, in the namespace\n"
     "of the project's UpgradeCode; they need one file per component, so\n"
     "this is --stable-ids",
     [](TBatchOptions& o, const std::string&) { o.harvest.StableIds = true; }},
    {"--guid-namespace", "GUID", "[--guid-namespace GUID]",
     "the namespace of the derived GUIDs in place of the project's\n"
     "UpgradeCode (which a project without one needs)",
     [](TBatchOptions& o, const std::string& v) {
       // The parsed GUID serves only as the test; what is stored is the text as it was typed.
       Check(ParseGuid(v).has_value(), "the option --guid-namespace needs a GUID (8-4-4-4-12 hexadecimal digits)");
       o.harvest.GuidNamespace = v;
     }},
    {"--component-group", "", "[--component-group]",
     "each fragment also holds a ComponentGroup of its components, named\n"
     "by the prefix and the folder (\"fragment_Foo\"), and the summary lists\n"
     "one ComponentGroupRef per fragment in place of the ComponentRefs",
     [](TBatchOptions& o, const std::string&) { o.harvest.ComponentGroups = true; }},
    {"--exclude", "PATTERN", "[--exclude PATTERN...]",
     "leave out the files whose path relative to the harvested folder\n"
     "matches; give it once per pattern. \"*\" and \"?\" match within one\n"
     "name, \"**\" any number of folders, \"/\" separates folders, case is\n"
     "ignored; a component left without files is left out. Example:\n"
     "--exclude '**/*.pdb' --exclude 'logs/**'",
     [](TBatchOptions& o, const std::string& v) { o.harvest.Exclusions.push_back(v); }},
    {"--source-var", "NAME", "[--source-var NAME]",
     "write every Source as $(var.NAME) and the path below the source\n"
     "folder (with --folder: the folders' parent, which must be one), so\n"
     "that the fragments build on any machine; the candle line defines\n"
     "it (-dNAME=<source folder>). NAME: ASCII letters, digits, \"_\" and\n"
     "\".\", not beginning with a digit",
     SetSourceVariable},
    {"--directory-ref", "ID", "[--directory-ref ID]",
     "the directory that the fragments' tree moves to from TARGETDIR\n"
     "(default INSTALLDIR); a WiX identifier",
     SetDirectoryRef},
    {"--check", "", "[--check]",
     "harvest, but write nothing: print, per folder whose fragment would\n"
     "change, the install paths of files added (\"+ \") and removed\n"
     "(\"- \"), \"new fragment\", or \"GUIDs would change: N\"; with\n"
     "--keep-guids also each component that would get a new GUID as its\n"
     "files changed (\"~ App\\bin: + new.dll, - old.dll\"). Without\n"
     "--keep-guids fragments are compared apart from their GUIDs",
     [](TBatchOptions& o, const std::string&) { o.check = true; }},
    {"--help", "", "", "show this text", [](TBatchOptions& o, const std::string&) { o.help = true; }},
    {"--version", "", "", "show the program's version", [](TBatchOptions& o, const std::string&) { o.version = true; }},
};

// The usage lines: "usage: quarnel " and each option's usage, wrapped as wide as they have
// always stood, then the second form.
constexpr std::string_view UsageStart = "usage: quarnel ";
// In characters, counting the 15 of UsageStart or of the indent that replaces it on later lines. A
// line of exactly 82 still fits.
constexpr std::size_t UsageWidth = 82;
// The seven leading blanks put "quarnel" below the one in UsageStart. The two options named here
// have an empty usage, so the wrapped lines leave them out.
constexpr std::string_view UsageEnd = "       quarnel --help | --version\n";

constexpr std::string_view HelpIntro =
    "\n"
    "Harvests the first-level subfolders of DIR with tallow, writes one fragment file per\n"
    "folder beside the WiX project FILE, and prints the ComponentRef lines and the\n"
    "candle/light batch for the project. The fragments are written only when every folder\n"
    "has been harvested: on any failure no file beside the project changes.\n"
    "\n";

// Where an option's help begins, after its name and value; a longer name stands alone on
// its line, its help on the next.
constexpr std::size_t HelpColumn = 19;

// The exit statuses are written out by hand here, apart from TBatchExit, so a change to one has to
// be made in the other.
constexpr std::string_view HelpNotes =
    "\n"
    "Relative paths of --project, --source and --folder are taken against the folder\n"
    "quarnel is started in, and all three are made absolute before the project's folder\n"
    "becomes the current one.\n"
    "\n"
    "Standard output: the summary (with --check, the differences). Standard error: the\n"
    "completion message, and a progress line while standard error is a terminal.\n"
    "On Windows both show every character on a console (written with WriteConsoleW,\n"
    "whatever its code page) and are UTF-8 when redirected to a file or a pipe, so a CI\n"
    "log is UTF-8; paths may be drive paths, UNC paths (\\\\server\\share\\...) or\n"
    "\\\\?\\ paths, which are kept as they are, and any length.\n"
    "\n"
    "A folder's harvest fails when the harvester exits with another code than 0, is ended\n"
    "by a signal, prints no <Wix> element, or prints a file or folder name that a fragment\n"
    "cannot state: not valid UTF-8, holding a control character other than tab, LF and CR,\n"
    "or holding \"|\" or \":\", which an installer reads as two names.\n"
    "The template's own \">\" is found first; the folder is put in after, with its double\n"
    "quotes escaped (\\\"), so it reaches the harvester as the arguments its blanks and the\n"
    "template's quotes make.\n"
    "\n"
    "Exit status: 0 done; 2 a missing or unusable argument (with --stable-ids also a project\n"
    "without an UpgradeCode GUID and no --guid-namespace); 3 the project folder cannot be\n"
    "made current; 4 the source folder does not exist or cannot be read; 5 the harvester\n"
    "cannot be started or failed for a folder; 6 a fragment file cannot be written (or is\n"
    "a link: a fragment is never written through one); 7 two folders give the same\n"
    "fragment file or the same ids, or a fragment would replace the project file, the\n"
    "included UI.wxs or another file holding a <Product> element;\n"
    "8 (--check) a fragment would change; 9 another harvest is running in the project\n"
    "folder (one at a time: each holds the folder for its whole run); 1 any other failure;\n"
    "128 + N when signal N (SIGINT, SIGTERM or SIGHUP) stopped the run: the harvester is\n"
    "ended, the staged fragments are removed and no file beside the project changes.\n"
    "A run killed while its fragments go into place is completed by the next run in the\n"
    "folder, which says so.\n";

// Next must return true before Name is asked for; then either Value or NoValue is called, once.
// Value may move on by one argument, so a second call could swallow the next option.
class ArgumentReader {
 public:
  ArgumentReader(int argc, const char* const* argv) : argc_(argc), argv_(argv) {}

  // The increment comes first, so the first call passes over the program name at index 0.
  bool Next() {
    if (++index_ >= argc_) return false;
    const std::string_view arg = argv_[index_];
    // The first "=" splits, so later ones belong to the value: "--template=a=b" gives the name
    // "--template" and the value "a=b".
    const std::size_t equals = arg.find('=');
    // Only an argument beginning with "--" is split. A stray "a=b" stays whole, and the error for
    // an unknown argument quotes it whole.
    if (arg.starts_with("--") && equals != std::string_view::npos) {
      name_ = arg.substr(0, equals);
      inlineValue_ = std::string(arg.substr(equals + 1));
    } else {
      name_ = arg;
      // Without the reset, in "--prefix=x --project p" the project would be given the "x" of the
      // option before it.
      inlineValue_.reset();
    }
    return true;
  }
  std::string_view Name() const { return name_; }

  // The following argument is taken whatever it looks like: "--prefix --check" sets the prefix to
  // "--check" and does not turn on the check.
  std::string Value() {
    if (inlineValue_) return *inlineValue_;
    if (index_ + 1 >= argc_) UsageError("the option " + std::string(name_) + " needs a value");
    return argv_[++index_];
  }
  // Refuses "--check=yes", and also "--check=", whose inline value is present though empty. In
  // "--check yes" the second word is read as an argument of its own and fails as unknown.
  void NoValue() const {
    if (inlineValue_) UsageError("the option " + std::string(name_) + " takes no value");
  }

 private:
  int argc_;
  const char* const* argv_;
  int index_ = 0;
  // A view into the strings of argv, which must therefore outlive the reader.
  std::string_view name_;
  // Unset when the argument had no "="; an empty string when nothing followed the "=".
  std::optional<std::string> inlineValue_;
};

}  // namespace

// The span refers to the static table itself, so callers may keep it.
std::span<const TBatchOption> BatchOptionTable() { return Options; }

std::string BatchHelpText() {
  std::string text(UsageStart);
  // Where the current usage line begins in text; at 0 the first line's width includes UsageStart.
  std::size_t lineStart = 0;
  bool first = true;
  for (const TBatchOption& option : Options) {
    if (option.usage.empty()) continue;
    // The 1 is the blank between two usages. The first line grows from 15 to 29 with --project, to
    // 62 with --source and to 78 with --prefix; --include-ui would make it 93, so it opens the
    // second line.
    if (!first && text.size() - lineStart + 1 + option.usage.size() > UsageWidth) {
      text += '\n';
      // Taken before the indent is added, so that the indent counts towards the width.
      lineStart = text.size();
      text.append(UsageStart.size(), ' ');
    } else if (!first) {
      text += ' ';
    }
    text += option.usage;
    first = false;
  }
  text.append("\n").append(UsageEnd).append(HelpIntro);
  for (const TBatchOption& option : Options) {
    std::string head = "  " + std::string(option.name);
    if (!option.value.empty()) head.append(" ").append(option.value);
    // The 2 keeps at least two blanks before the help. "  --template TEXT" has 17 characters and
    // just fits; "  --source-var NAME" has 19, so its help begins on the next line.
    if (head.size() + 2 > HelpColumn)
      head.append("\n").append(HelpColumn, ' ');
    else
      head.resize(HelpColumn, ' ');
    text += head;
    // Copied character by character to put the indent after each line break. A help text must not
    // end with a break, or a line of blanks would follow it.
    for (const char c : option.help) {
      text += c;
      if (c == '\n') text.append(HelpColumn, ' ');
    }
    text += '\n';
  }
  return text.append(HelpNotes);
}

TBatchOptions ParseBatchOptions(int argc, const char* const* argv) {
  TBatchOptions options;
  // One flag per row of Options, by position. It tells an option given with an empty value from
  // one not given, which the stored text cannot.
  std::vector<bool> given(std::size(Options));
  // The cast gives both returns the type bool: given[i] is a proxy object, which would clash with
  // the plain false when the lambda's return type is deduced.
  const auto wasGiven = [&](std::string_view name) {
    for (std::size_t i = 0; i < given.size(); ++i)
      if (Options[i].name == name) return static_cast<bool>(given[i]);
    return false;
  };
  ArgumentReader args(argc, argv);
  while (args.Next()) {
    const std::string_view name = args.Name();
    const auto option =
        std::find_if(std::begin(Options), std::end(Options), [&](const TBatchOption& row) { return row.name == name; });
    // Has to come before the row is used, as the end iterator refers to no row. Words without "--"
    // end here too, since no row has such a name.
    if (option == std::end(Options)) UsageError("unknown argument \"" + std::string(name) + "\"");
    given[static_cast<std::size_t>(option - std::begin(Options))] = true;
    if (option->value.empty()) {
      args.NoValue();
      option->set(options, {});
    } else {
      option->set(options, args.Value());
    }
  }
  // hardware_concurrency may return 0 when the number is not known; the 1 then stands in for it.
  if (options.jobs == 0) options.jobs = std::max(1u, std::thread::hardware_concurrency());
  // Returning before the checks lets "quarnel --help" work without a project. The arguments have
  // all been parsed by then, so an unknown one beside --help still fails.
  if (options.help || options.version) return options;
  Check(wasGiven("--project"), "the option --project is missing");
  // A non-empty folders list is as good as asking whether --folder was given, because its setter
  // appends on each use.
  Check(wasGiven("--source") || !options.folders.empty(), "the option --source (or --folder) is missing");
  // Refuses "--source=" even when --folder makes the source unnecessary.
  Check(!wasGiven("--source") || !options.source.empty(), "the option --source needs a folder");
  Check(!options.commandTemplate.empty(), "the option --template needs a command");
  // A pattern that is empty or only slashes, such as "//", names no file and is refused; "/a"
  // passes.
  for (const std::string& pattern : options.harvest.Exclusions)
    Check(pattern.find_first_not_of('/') != std::string::npos, "the option --exclude needs a pattern");
  return options;
}
