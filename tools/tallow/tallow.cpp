// tallow: the harvester stand-in. `tallow [-nologo] -d DIR` prints a WiX source for the
// tree under DIR: a Directory per folder, nested, and in each folder that holds files one
// Component with a File per file (its absolute path as Source). Entries are sorted by
// name; names and paths are escaped for XML; links to folders are not followed.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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

struct Entries {
  std::vector<std::string> folders, files;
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

// Reads and sorts the entries of an open folder; takes over the descriptor.
Entries ReadEntries(int folderFd, const std::string& path) {
  DIR* folder = ::fdopendir(folderFd);
  if (!folder) {
    ::close(folderFd);
    FailOn(path);
  }
  Entries entries;
  errno = 0;
  while (const dirent* entry = ::readdir(folder)) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    switch (KindOf(::dirfd(folder), *entry)) {
      case Kind::kFolder: entries.folders.emplace_back(name); break;
      case Kind::kFile: entries.files.emplace_back(name); break;
      case Kind::kOther: break;
    }
    errno = 0;
  }
  const int readError = errno;
  ::closedir(folder);
  if (readError != 0) {
    errno = readError;
    FailOn(path);
  }
  std::sort(entries.folders.begin(), entries.folders.end());
  std::sort(entries.files.begin(), entries.files.end());
  return entries;
}

struct WriteError {};

// Writes the text to standard output and empties it.
void Flush(std::string& text) {
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size()) throw WriteError{};
  text.clear();
}

// Prints the source as it walks, in pieces of about this size, so that a reader can start
// on the first folders while later ones are read.
constexpr std::size_t PieceSize = 1 << 16;

class SourceWriter {
 public:
  explicit SourceWriter(std::string& out) : out_(out) {}

  void Tree(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) FailOn(path);
    out_ += "<Wix xmlns=\"http://schemas.microsoft.com/wix/2006/wi\">\n";
    out_ += "    <Fragment>\n";
    out_ += "        <DirectoryRef Id=\"TARGETDIR\">\n";
    const std::size_t split = path.find_last_of('/');
    Folder(fd, path, XmlEscaped(path), std::string_view(path).substr(split + 1), 3);
    out_ += "        </DirectoryRef>\n";
    out_ += "    </Fragment>\n";
    out_ += "</Wix>\n";
  }

 private:
  void Indent(int level) { out_.append(static_cast<std::size_t>(level) * 4, ' '); }

  // One folder, opened as folderFd; escapedPath is its absolute path escaped for XML.
  void Folder(int folderFd, const std::string& path, const std::string& escapedPath, std::string_view name, int level) {
    const Entries entries = ReadEntries(folderFd, path);
    Indent(level);
    out_ += "<Directory Id=\"directory" + std::to_string(directories_++) + "\" Name=\"";
    AppendXmlEscaped(out_, name);
    out_ += "\">\n";
    if (!entries.files.empty()) Component(entries.files, escapedPath, level + 1);
    for (const std::string& sub : entries.folders) {
      const std::string subPath = path + "/" + sub;
      const int fd = ::open(subPath.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (fd < 0) FailOn(subPath);
      Folder(fd, subPath, escapedPath + "/" + XmlEscaped(sub), sub, level + 1);
    }
    Indent(level);
    out_ += "</Directory>\n";
    if (out_.size() >= PieceSize) Flush(out_);
  }

  void Component(const std::vector<std::string>& files, const std::string& escapedFolder, int level) {
    Indent(level);
    out_ += "<Component Id=\"component" + std::to_string(components_++) + "\" Guid=\"PUT-GUID-HERE\">\n";
    for (const std::string& file : files) {
      Indent(level + 1);
      out_ += "<File Id=\"file" + std::to_string(files_++) + "\" Name=\"";
      AppendXmlEscaped(out_, file);
      out_ += "\" Source=\"";
      out_ += escapedFolder;
      out_ += '/';
      AppendXmlEscaped(out_, file);
      out_ += "\" />\n";
    }
    Indent(level);
    out_ += "</Component>\n";
  }

  std::string& out_;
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
    if (std::fflush(stdout) != 0) throw WriteError{};
  } catch (const HarvestError& e) {
    std::fflush(stdout);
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
