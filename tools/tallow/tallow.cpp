// tallow: the harvester stand-in. `tallow [-nologo] -d DIR` prints a WiX source for the
// tree under DIR: a Directory per folder, nested, and in each folder that holds files one
// Component with a File per file (its absolute path as Source). Entries are sorted by
// name; names and paths are escaped for XML; links to folders are not followed.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <deque>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "app/harvest/Xml.h"

namespace {

constexpr std::string_view Usage = "usage: tallow [-nologo] -d DIR";

struct Options {
  bool logo = true;
  std::string folder;
};

struct HarvestError {
  std::string message;
};

// The entries of one folder: their names one after another in one block, and views of
// them by kind, sorted. One is kept per depth of the walk and reused, so that the walk
// allocates only while its folders grow.
struct Entries {
  std::string names;
  std::vector<std::uint32_t> folderStarts, fileStarts;  // offsets of NUL-ended names
  std::vector<std::string_view> folders, files;
};

enum class Kind { kFolder, kFile, kOther };

// A folder entry's kind; a link counts as what it points to, except that a link to a
// folder is not followed.
Kind KindOf(int folderFd, const dirent& entry) {
  if (entry.d_type == DT_DIR) return Kind::kFolder;
  if (entry.d_type == DT_REG) return Kind::kFile;
  struct stat st;
  if (entry.d_type == DT_UNKNOWN) {
    if (::fstatat(folderFd, entry.d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) return Kind::kOther;
    if (S_ISDIR(st.st_mode)) return Kind::kFolder;
    if (S_ISREG(st.st_mode)) return Kind::kFile;
    if (!S_ISLNK(st.st_mode)) return Kind::kOther;
  } else if (entry.d_type != DT_LNK) {
    return Kind::kOther;
  }
  return ::fstatat(folderFd, entry.d_name, &st, 0) == 0 && S_ISREG(st.st_mode) ? Kind::kFile : Kind::kOther;
}

[[noreturn]] void FailOn(const std::string& path) {
  throw HarvestError{"tallow: cannot read the folder \"" + path + "\": " + std::strerror(errno)};
}

void Views(const std::string& names, const std::vector<std::uint32_t>& starts, std::vector<std::string_view>& views) {
  views.clear();
  for (const std::uint32_t start : starts) views.emplace_back(names.c_str() + start);
  std::sort(views.begin(), views.end());
}

// Reads and sorts the entries of an open folder; takes over the descriptor.
void ReadEntries(int folderFd, const std::string& path, Entries& entries) {
  DIR* folder = ::fdopendir(folderFd);
  if (!folder) {
    ::close(folderFd);
    FailOn(path);
  }
  entries.names.clear();
  entries.folderStarts.clear();
  entries.fileStarts.clear();
  errno = 0;
  while (const dirent* entry = ::readdir(folder)) {
    const char* name = entry->d_name;
    if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
    std::vector<std::uint32_t>* starts = nullptr;
    switch (KindOf(::dirfd(folder), *entry)) {
      case Kind::kFolder: starts = &entries.folderStarts; break;
      case Kind::kFile: starts = &entries.fileStarts; break;
      case Kind::kOther: break;
    }
    if (starts) {
      starts->push_back(static_cast<std::uint32_t>(entries.names.size()));
      entries.names.append(name, std::strlen(name) + 1);
    }
    errno = 0;
  }
  const int readError = errno;
  ::closedir(folder);
  if (readError != 0) {
    errno = readError;
    FailOn(path);
  }
  Views(entries.names, entries.folderStarts, entries.folders);
  Views(entries.names, entries.fileStarts, entries.files);
}

struct WriteError {};

// Writes the text to standard output and empties it.
void Flush(std::string& text) {
  for (std::string_view rest = text; !rest.empty();) {
    const ssize_t n = ::write(STDOUT_FILENO, rest.data(), rest.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw WriteError{};
    rest.remove_prefix(static_cast<std::size_t>(n));
  }
  text.clear();
}

// Prints the source as it walks, in pieces of about this size, so that a reader can start
// on the first folders while later ones are read.
constexpr std::size_t PieceSize = 1 << 18;

class SourceWriter {
 public:
  explicit SourceWriter(std::string& out) : out_(out) {}

  void Tree(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) FailOn(path);
    out_ += "<Wix xmlns=\"http://schemas.microsoft.com/wix/2006/wi\">\n";
    out_ += "    <Fragment>\n";
    out_ += "        <DirectoryRef Id=\"TARGETDIR\">\n";
    path_ = path;
    escapedPath_ = XmlEscaped(path);
    const std::string name = path.substr(path.find_last_of('/') + 1);
    Folder(fd, name, 3, 0);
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

  // One folder, opened as folderFd, at path_ (escapedPath_ escaped for XML).
  void Folder(int folderFd, std::string_view name, int level, std::size_t depth) {
    Entries& entries = AtDepth(depth);
    ReadEntries(folderFd, path_, entries);
    Indent(level);
    out_ += "<Directory Id=\"directory";
    Number(directories_++);
    out_ += "\" Name=\"";
    AppendXmlEscaped(out_, name);
    out_ += "\">\n";
    if (!entries.files.empty()) Component(entries.files, level + 1);
    for (const std::string_view sub : entries.folders) {
      const std::size_t pathSize = path_.size(), escapedSize = escapedPath_.size();
      path_.append(1, '/').append(sub);
      escapedPath_ += '/';
      AppendXmlEscaped(escapedPath_, sub);
      const int fd = ::open(path_.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (fd < 0) FailOn(path_);
      Folder(fd, sub, level + 1, depth + 1);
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
      AppendXmlEscaped(out_, file);
      const std::size_t nameSize = out_.size() - nameAt;
      out_ += "\" Source=\"";
      out_ += escapedPath_;
      out_ += '/';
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

// The folder as an absolute path without "." or ".." steps or a trailing slash.
std::string AbsoluteFolder(const std::string& folder) {
  std::string path = std::filesystem::absolute(folder).lexically_normal().string();
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

bool ParseArguments(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "-nologo") {
      options.logo = false;
    } else if (arg == "-d" && i + 1 < argc && options.folder.empty() && argv[i + 1][0] != '\0') {
      options.folder = argv[++i];
    } else {
      return false;
    }
  }
  return !options.folder.empty();
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!ParseArguments(argc, argv, options)) {
    std::fprintf(stderr, "tallow: bad arguments\n%s\n", Usage.data());
    return 2;
  }
  std::string out;
  out.reserve(2 * PieceSize);
  if (options.logo) out = "tallow, the Quarnel harvester stand-in, version " QUARNEL_VERSION "\n\n";
  try {
    SourceWriter(out).Tree(AbsoluteFolder(options.folder));
    Flush(out);
  } catch (const HarvestError& e) {
    std::fprintf(stderr, "%s\n", e.message.c_str());
    return 1;
  } catch (const WriteError&) {
    std::fprintf(stderr, "tallow: cannot write the output: %s\n", std::strerror(errno));
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tallow: %s\n", e.what());
    return 1;
  }
  return 0;
}
