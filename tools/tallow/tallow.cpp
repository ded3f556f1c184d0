// tallow: the harvester stand-in. `tallow [-nologo] -d DIR` prints a WiX source for the
// tree under DIR: a Directory per folder, nested, and in each folder that holds files one
// Component with a File per file (its absolute path as Source). The entries of each folder
// come in one fixed order, whatever order the file system gives them in: by name, compared
// as Windows compares file names (letters in upper case, then by UTF-16 code units), names
// that differ only in case by their bytes; names and paths are escaped for XML; links to
// folders are not followed. Paths are the system's: "/" on POSIX, "\" and drive letters on
// Windows. The output is UTF-8 on every system (on a Windows console: its characters,
// through WriteConsoleW).
#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "harvest/Markup.h"
#include "platform/Console.h"
#include "platform/CurrentFolder.h"
#include "platform/FolderSearch.h"
#include "platform/Paths.h"

namespace {

constexpr std::string_view Usage = "usage: tallow [-nologo] -d DIR";

constexpr std::string_view Help =
    "usage: tallow [-nologo] -d DIR\n"
    "\n"
    "Prints a WiX source for the tree under DIR: a Directory per folder, nested, and in\n"
    "each folder that holds files one Component with a File per file, its absolute path as\n"
    "Source. The entries of each folder are sorted by name as Windows compares names\n"
    "(case aside), whatever the file system's order; links to folders are not followed.\n"
    "\n"
    "  -d DIR    the folder to harvest\n"
    "  -nologo   no logo line before the source\n"
    "  -help     this text\n"
    "\n"
    "The output is UTF-8 (on Windows a console shows it through WriteConsoleW, so every\n"
    "name reads right whatever the console's code page), so a name outside the console's\n"
    "code page reaches a program reading the output through a pipe as it is.\n"
    "Exit status: 0 done, 1 a folder could not be read or the output not written,\n"
    "2 bad arguments.\n";

// Appends a name or path as an attribute value: the five XML entities, tab, LF and CR as
// character references, "$" as "$$" (the preprocessor's escape) and "!(" as "!!(" (the
// linker's). Written here apart from the harvest core's escaping, which reads it back, so
// that a fault in either shows end to end.
void AppendEscaped(std::string& out, std::string_view text) {
  constexpr std::string_view special = "&<>\"'\t\n\r$!";
  constexpr std::string_view escapes[] = {"&amp;", "&lt;",  "&gt;",  "&quot;", "&apos;",
                                          "&#x9;", "&#xA;", "&#xD;", "$$",     "!!"};
  // Each byte's place in special, plus one (0: the byte stands as it is); the runs between
  // such bytes are appended at once.
  static constexpr auto kinds = [special] {
    std::array<unsigned char, 256> table{};
    for (std::size_t k = 0; k < special.size(); ++k) table[static_cast<unsigned char>(special[k])] = k + 1;
    return table;
  }();
  std::size_t run = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned kind = kinds[static_cast<unsigned char>(text[i])];
    if (kind == 0 || (text[i] == '!' && (i + 1 == text.size() || text[i + 1] != '('))) continue;
    out.append(text, run, i - run).append(escapes[kind - 1]);
    run = i + 1;
  }
  out.append(text, run);
}

struct Options {
  bool logo = true;
  bool help = false;
  std::string folder;
};

struct HarvestError {
  std::string message;
};

// The entries of one folder: their names one after another in one block, and views of
// them by kind, sorted. One is kept per depth of the walk and reused, so that the walk
// allocates only while its folders grow.
struct Entries {
  std::string names, folded;                            // each name, and its sort key (MakeSortKey)
  std::vector<std::uint32_t> folderStarts, fileStarts;  // offsets of NUL-ended names
  std::vector<std::uint32_t> folderFolded, fileFolded;  // offsets of their sort keys
  std::vector<std::string_view> folders, files;
  std::vector<std::pair<std::string_view, std::string_view>> order;  // scratch: sort key, name
};

[[noreturn]] void FailOn(const std::string& path, std::error_code error) {
  throw HarvestError{"tallow: cannot read the folder \"" + path + "\": " + error.message()};
}

// Makes a folded name its sort key: as UTF-8 bytes the names sort in code point order,
// which is UTF-16's but for the characters from U+E000 to U+FFFF (lead bytes EE and EF),
// which UTF-16 puts after those beyond U+FFFF (its surrogates); raised to FE and FF (bytes
// that UTF-8 never holds), they sort there.
void MakeSortKey(char* folded, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
    const auto b = static_cast<unsigned char>(folded[i]);
    if (b == 0xEE || b == 0xEF) folded[i] = static_cast<char>(b + 0x10);
  }
}

void Views(Entries& entries, const std::vector<std::uint32_t>& starts, const std::vector<std::uint32_t>& folded,
           std::vector<std::string_view>& views) {
  entries.order.clear();
  for (std::size_t i = 0; i < starts.size(); ++i)
    entries.order.emplace_back(entries.folded.c_str() + folded[i], entries.names.c_str() + starts[i]);
  std::sort(entries.order.begin(), entries.order.end(), [](const auto& a, const auto& b) {
    if (const int order = a.first.compare(b.first); order != 0) return order < 0;
    return a.second < b.second;
  });
  views.clear();
  for (const auto& [key, name] : entries.order) views.push_back(name);
}

// Reads and sorts the entries of a folder. A link counts as what it points to, except
// that a link to a folder is not followed; devices, pipes and broken links are skipped.
void ReadEntries(const std::string& path, Entries& entries) {
  entries.names.clear();
  entries.folded.clear();
  entries.folderStarts.clear();
  entries.fileStarts.clear();
  entries.folderFolded.clear();
  entries.fileFolded.clear();
  platform::FolderSearch search;
  platform::FolderEntry entry;
  for (bool more = search.FindFirst(path + platform::PathDelim + "*", entry); more; more = search.FindNext(entry)) {
    if (entry.Name == "." || entry.Name == "..") continue;
    const bool folder = entry.IsFolder && !entry.IsLink;
    if (!folder && !entry.IsFile) continue;
    (folder ? entries.folderStarts : entries.fileStarts).push_back(static_cast<std::uint32_t>(entries.names.size()));
    entries.names.append(entry.Name.c_str(), entry.Name.size() + 1);
    (folder ? entries.folderFolded : entries.fileFolded).push_back(static_cast<std::uint32_t>(entries.folded.size()));
    const std::size_t keyAt = entries.folded.size();
    AppendFoldedName(entries.folded, entry.Name);
    MakeSortKey(entries.folded.data() + keyAt, entries.folded.size() - keyAt);
    entries.folded += '\0';
  }
  if (search.LastError()) FailOn(path, search.LastError());
  Views(entries, entries.folderStarts, entries.folderFolded, entries.folders);
  Views(entries, entries.fileStarts, entries.fileFolded, entries.files);
}

struct WriteError {
  std::error_code error;
};

// Writes the text to standard output and empties it.
void Flush(std::string& text) {
  if (const std::error_code error = platform::WriteStandardOutput(text)) throw WriteError{error};
  text.clear();
}

// Prints the source as it walks, in pieces of about this size, so that a reader can start
// on the first folders while later ones are read.
constexpr std::size_t PieceSize = 1 << 18;

class SourceWriter {
 public:
  explicit SourceWriter(std::string& out) : out_(out) {}

  void Tree(const std::string& path) {
    out_ += "<Wix xmlns=\"http://schemas.microsoft.com/wix/2006/wi\">\n";
    out_ += "    <Fragment>\n";
    out_ += "        <DirectoryRef Id=\"TARGETDIR\">\n";
    path_ = path;
    escapedPath_.clear();
    AppendEscaped(escapedPath_, path);
    const std::size_t split = platform::LastPathSplit(path);
    Folder(split == std::string::npos ? path : path.substr(split + 1), 3, 0);
    out_ += "        </DirectoryRef>\n";
    out_ += "    </Fragment>\n";
    out_ += "</Wix>\n";
  }

 private:
  void Indent(int level) { out_.append(static_cast<std::size_t>(level) * 4, ' '); }
  void Number(unsigned n) {
    char digits[16];
    out_.append(digits, std::to_chars(digits, digits + sizeof digits, n).ptr);
  }
  Entries& AtDepth(std::size_t depth) {
    if (depth == levels_.size()) levels_.emplace_back();
    return levels_[depth];
  }

  // One folder, at path_ (escapedPath_ escaped for XML).
  void Folder(std::string_view name, int level, std::size_t depth) {
    Entries& entries = AtDepth(depth);
    ReadEntries(path_, entries);
    Indent(level);
    out_ += "<Directory Id=\"directory";
    Number(directories_++);
    out_ += "\" Name=\"";
    AppendEscaped(out_, name);
    out_ += "\">\n";
    if (!entries.files.empty()) Component(entries.files, level + 1);
    for (const std::string_view sub : entries.folders) {
      const std::size_t pathSize = path_.size(), escapedSize = escapedPath_.size();
      path_.append(1, platform::PathDelim).append(sub);
      escapedPath_ += platform::PathDelim;
      AppendEscaped(escapedPath_, sub);
      Folder(sub, level + 1, depth + 1);
      path_.resize(pathSize);
      escapedPath_.resize(escapedSize);
    }
    Indent(level);
    out_ += "</Directory>\n";
    if (out_.size() >= PieceSize) Flush(out_);
  }

  void Component(const std::vector<std::string_view>& files, int level) {
    Indent(level);
    out_ += "<Component Id=\"component";
    Number(components_++);
    out_ += "\" Guid=\"PUT-GUID-HERE\">\n";
    for (const std::string_view file : files) {
      Indent(level + 1);
      out_ += "<File Id=\"file";
      Number(files_++);
      out_ += "\" Name=\"";
      const std::size_t nameAt = out_.size();
      AppendEscaped(out_, file);
      const std::size_t nameSize = out_.size() - nameAt;
      out_ += "\" Source=\"";
      out_ += escapedPath_;
      out_ += platform::PathDelim;
      out_.append(out_, nameAt, nameSize);  // the name as escaped above
      out_ += "\" />\n";
      if (out_.size() >= PieceSize) Flush(out_);
    }
    Indent(level);
    out_ += "</Component>\n";
  }

  std::string& out_;
  std::string path_, escapedPath_;  // the folder under way
  std::deque<Entries> levels_;      // by depth; a deque keeps each in place as it grows
  unsigned directories_ = 0, components_ = 0, files_ = 0;
};

// The folder as an absolute path without "." or ".." steps or a trailing delimiter (but
// for a root such as "/" or "C:\\").
std::string AbsoluteFolder(const std::string& folder) {
  std::string path = platform::FullPath(folder);
  while (path.size() > 1 && path.back() == platform::PathDelim && !platform::IsPathSplitChar(path[path.size() - 2]))
    path.pop_back();
  return path;
}

bool ParseArguments(const std::vector<std::string>& args, Options& options) {
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "-nologo") {
      options.logo = false;
    } else if (arg == "-help" || arg == "-?" || arg == "--help") {
      options.help = true;
    } else if (arg == "-d" && i + 1 < args.size() && options.folder.empty() && !args[i + 1].empty()) {
      options.folder = args[++i];
    } else {
      return false;
    }
  }
  return options.help || !options.folder.empty();
}

// A message on standard error, in the output's text (UTF-8).
void Complain(const std::string& message) {
  platform::WriteStandardText(platform::StandardStream::Error, message + "\n");
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseArguments(platform::ProgramArguments(argc, argv), options)) {
    Complain("tallow: bad arguments\n" + std::string(Usage));
    return 2;
  }
  if (options.help) return platform::WriteStandardOutput(Help) ? 1 : 0;
  std::string out;
  out.reserve(2 * PieceSize);
  if (options.logo) out = "tallow, the Quarnel harvester stand-in, version " QUARNEL_VERSION "\n\n";
  try {
    SourceWriter(out).Tree(AbsoluteFolder(options.folder));
    Flush(out);
  } catch (const HarvestError& e) {
    Complain(e.message);
    return 1;
  } catch (const WriteError& e) {
    Complain("tallow: cannot write the output: " + e.error.message());
    return 1;
  } catch (const std::exception& e) {
    Complain(std::string("tallow: ") + e.what());
    return 1;
  }
  return 0;
}
