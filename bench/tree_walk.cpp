// tree_walk: the floor that the batch harvest is measured against. For each first-level
// folder of ROOT it walks the folder's tree with fts and writes one line per entry (the
// entry's path, blank-padded or cut to WIDTH - 2 bytes, then CR LF) into OUT/walk_<name>.txt,
// through a large buffer, then flushes the file to the disk and renames it into place, as
// quarnel does with its fragments. With --parallel each first-level folder is walked and
// written on a thread of its own, all at once, as quarnel harvests them.
//   tree_walk [--parallel] --width WIDTH --out OUT ROOT
#include <fcntl.h>
#include <fts.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "tree_walk: %s: %s\n", what.c_str(), std::strerror(errno));
  std::exit(1);
}

class Output {
 public:
  Output(const std::string& path) : path_(path), temporary_(path + ".tmp") {
    fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd_ < 0) Fail(temporary_);
    buffer_.reserve(Size + 4096);
  }
  void Line(std::string_view text, std::size_t width) {
    const std::size_t keep = std::min(text.size(), width - 2);
    buffer_.append(text.substr(0, keep)).append(width - 2 - keep, ' ').append("\r\n");
    if (buffer_.size() >= Size) Flush();
  }
  void Close() {
    Flush();
    if (::fsync(fd_) != 0 || ::close(fd_) != 0) Fail(temporary_);
    if (::rename(temporary_.c_str(), path_.c_str()) != 0) Fail(path_);
  }

 private:
  static constexpr std::size_t Size = 1 << 20;
  void Flush() {
    for (std::string_view rest = buffer_; !rest.empty();) {
      const ssize_t n = ::write(fd_, rest.data(), rest.size());
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) Fail(temporary_);
      rest.remove_prefix(static_cast<std::size_t>(n));
    }
    buffer_.clear();
  }
  std::string path_, temporary_, buffer_;
  int fd_ = -1;
};

void Walk(const std::string& folder, Output& out, std::size_t width) {
  char* roots[] = {const_cast<char*>(folder.c_str()), nullptr};
  FTS* fts = ::fts_open(roots, FTS_PHYSICAL | FTS_NOCHDIR | FTS_NOSTAT, nullptr);
  if (!fts) Fail(folder);
  while (FTSENT* entry = ::fts_read(fts))
    if (entry->fts_info != FTS_DP) out.Line(std::string_view(entry->fts_path, entry->fts_pathlen), width);
  if (errno != 0) Fail(folder);
  ::fts_close(fts);
}

}  // namespace

int main(int argc, char** argv) {
  std::size_t width = 0;
  bool parallel = false;
  std::string out, root;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--width" && i + 1 < argc)
      width = std::strtoul(argv[++i], nullptr, 10);
    else if (arg == "--parallel")
      parallel = true;
    else if (arg == "--out" && i + 1 < argc)
      out = argv[++i];
    else
      root = argv[i];
  }
  if (width < 2 || out.empty() || root.empty()) {
    std::fprintf(stderr, "usage: tree_walk [--parallel] --width WIDTH --out OUT ROOT\n");
    return 2;
  }
  std::vector<std::string> folders;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(root, error))
    if (entry.is_directory() && entry.path().filename().string()[0] != '.')
      folders.push_back(entry.path().filename().string());
  if (error) Fail(root);
  std::sort(folders.begin(), folders.end());
  const auto walk = [&](const std::string& name) {
    Output output(out + "/walk_" + name + ".txt");
    Walk(root + "/" + name, output, width);
    output.Close();
  };
  if (!parallel) {
    for (const std::string& name : folders) walk(name);
    return 0;
  }
  std::vector<std::thread> threads;
  for (const std::string& name : folders) threads.emplace_back(walk, name);
  for (std::thread& thread : threads) thread.join();
  return 0;
}
