// tree_walk: the floor that the batch harvest is measured against. For each first-level
// folder of ROOT it walks the folder's tree with fts and writes one line per entry (the
// entry's path, blank-padded or cut to WIDTH - 2 bytes, then CR LF) into OUT/walk_<name>.txt,
// through a large buffer, then flushes the file to the disk and renames it into place, as
// quarnel does with its fragments. With --parallel each first-level folder is walked and
// written on a thread of its own, all at once, as quarnel harvests them. With --together
// the files go into place together at the end, as quarnel commits its fragments: a record
// of the renames written and synced (and its folder synced), the renames, a sync of the
// folder, the record removed.
//   tree_walk [--parallel] [--together] --width WIDTH --out OUT ROOT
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
#include <memory>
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
  void Close(bool rename = true) {
    Flush();
    if (::fsync(fd_) != 0 || ::close(fd_) != 0) Fail(temporary_);
    if (rename) Rename();
  }
  void Rename() const {
    if (::rename(temporary_.c_str(), path_.c_str()) != 0) Fail(path_);
  }
  const std::string& Path() const { return path_; }
  const std::string& Temporary() const { return temporary_; }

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

void SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0 || ::fsync(fd) != 0 || ::close(fd) != 0) Fail(folder);
}

// Puts the synced files into place together, as quarnel's commit does.
void CommitTogether(const std::string& folder, const std::vector<std::unique_ptr<Output>>& outputs) {
  std::string record = "renames\n";
  for (const auto& output : outputs) record += output->Temporary() + "\t" + output->Path() + "\n";
  {
    Output file(folder + "/.walk_commit");
    file.Line(record, record.size() + 2);
    file.Close();
  }
  SyncFolder(folder);
  for (const auto& output : outputs) output->Rename();
  SyncFolder(folder);
  if (::unlink((folder + "/.walk_commit").c_str()) != 0) Fail(folder);
}

}  // namespace

int main(int argc, char** argv) {
  std::size_t width = 0;
  bool parallel = false, together = false;
  std::string out, root;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--width" && i + 1 < argc)
      width = std::strtoul(argv[++i], nullptr, 10);
    else if (arg == "--parallel")
      parallel = true;
    else if (arg == "--together")
      together = true;
    else if (arg == "--out" && i + 1 < argc)
      out = argv[++i];
    else
      root = argv[i];
  }
  if (width < 2 || out.empty() || root.empty()) {
    std::fprintf(stderr, "usage: tree_walk [--parallel] [--together] --width WIDTH --out OUT ROOT\n");
    return 2;
  }
  std::vector<std::string> folders;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(root, error))
    if (entry.is_directory() && entry.path().filename().string()[0] != '.')
      folders.push_back(entry.path().filename().string());
  if (error) Fail(root);
  std::sort(folders.begin(), folders.end());
  std::vector<std::unique_ptr<Output>> outputs(folders.size());  // each made by its walk
  const auto walk = [&](std::size_t i) {
    outputs[i] = std::make_unique<Output>(out + "/walk_" + folders[i] + ".txt");
    Walk(root + "/" + folders[i], *outputs[i], width);
    outputs[i]->Close(!together);
  };
  if (!parallel) {
    for (std::size_t i = 0; i < folders.size(); ++i) walk(i);
  } else {
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < folders.size(); ++i) threads.emplace_back(walk, i);
    for (std::thread& thread : threads) thread.join();
  }
  if (together) CommitTogether(out, outputs);
  return 0;
}
