// The atomic-file service on real folders: names as long as a name may be, links, and the
// temporary files that killed writers leave.
#include "platform/AtomicFile.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "tests/common/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::TempFolder;
using testing_support::WriteFile;

std::set<std::string> Names(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename());
  return names;
}

TEST(StagedFile, TemporaryNameIsShortWhateverTheTargetsName) {
  TempFolder folder;
  const std::string name(255, 'n');  // as long as a name may be
  platform::StagedFile file(folder / name);
  const std::string temporary = fs::path(file.TemporaryPath()).filename();
  EXPECT_TRUE(platform::IsStagingName(temporary)) << temporary;
  EXPECT_EQ(temporary.size(), platform::StagingPrefix.size() + 8);
  file.Write("long");
  file.Commit();
  EXPECT_EQ(ReadFile(folder / name), "long");
  EXPECT_EQ(Names(folder.Path()), (std::set<std::string>{name}));
}

TEST(StagedFile, LinkStaysAndItsTargetGetsTheContents) {
  TempFolder folder;
  fs::create_directories(folder / "real");
  WriteFile(folder / "real/file.txt", "old");
  fs::create_symlink("real/file.txt", folder / "link.txt");
  platform::WriteFileAtomically(folder / "link.txt", "new");
  EXPECT_TRUE(fs::is_symlink(folder / "link.txt"));
  EXPECT_EQ(ReadFile(folder / "real/file.txt"), "new");
  EXPECT_EQ(platform::FinalTarget(folder / "link.txt"), folder / "real/file.txt");
  EXPECT_EQ(Names(folder / "real"), (std::set<std::string>{"file.txt"}));
}

std::size_t OpenDescriptors() {
  return static_cast<std::size_t>(std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}

// Whatever stands where a staged file goes (nothing, a file, a fifo, a link), holding it
// open until the commit blocks on nothing and holds only the files, and the commit lets go
// of them: before it returns, or once the release it was given is waited for.
TEST(StagedFile, ReplacedFilesHeldUntilTheCommitAreLetGo) {
  for (const bool later : {false, true}) {
    SCOPED_TRACE(later ? "released later" : "released by the commit");
    TempFolder folder;
    WriteFile(folder / "file.txt", "old");
    WriteFile(folder / "other.txt", "old");
    ASSERT_EQ(mkfifo((folder / "fifo").c_str(), 0600), 0);
    WriteFile(folder / "linked.txt", "linked");
    fs::create_symlink("linked.txt", folder / "link.txt");
    const std::vector<std::string> targets{"new.txt", "file.txt", "fifo", "link.txt", "other.txt"};
    const std::size_t before = OpenDescriptors();
    std::vector<platform::StagedFile> files;
    for (const std::string& target : targets) {
      files.emplace_back(folder / target, platform::FileAccess::Everyone, platform::AtLink::Replace);
      files.back().Write("new " + target);
      files.back().Finish();
    }
    const std::size_t staged = OpenDescriptors();  // and the folder's lock
    for (platform::StagedFile& file : files) file.HoldReplaced();
    EXPECT_EQ(OpenDescriptors(), staged + 2);  // the two files
    platform::ReplacedRelease release;
    platform::CommitTogether(files, folder.Path(), later ? &release : nullptr);
    release.Wait();
    EXPECT_EQ(OpenDescriptors(), before);
    for (const std::string& target : targets) {
      EXPECT_FALSE(fs::is_symlink(folder / target)) << target;
      EXPECT_EQ(ReadFile(folder / target), "new " + target);
    }
    EXPECT_EQ(ReadFile(folder / "linked.txt"), "linked");
  }
}

// A child that stages a file beside target and waits; killed, it leaves the file behind.
class StagingChild {
 public:
  explicit StagingChild(const std::string& target) {
    int ready[2];
    EXPECT_EQ(pipe(ready), 0);
    pid_ = fork();
    if (pid_ == 0) {
      close(ready[0]);
      platform::StagedFile file(target);
      file.Write("half");
      const char byte = 1;
      if (write(ready[1], &byte, 1) != 1) _exit(1);
      pause();
      _exit(0);
    }
    close(ready[1]);
    char byte = 0;
    EXPECT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);
  }
  ~StagingChild() { Kill(); }
  void Kill() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
};

TEST(RemoveStagingLeftovers, RemovesWhatKilledWritersLeftAndNothingElse) {
  TempFolder folder;
  WriteFile(folder / ".qtmp-0badf00d", "left by a writer killed earlier");
  WriteFile(folder / ".qtmp-notmine1", "not one of the service's names");
  WriteFile(folder / ".qtmp-0123456789", "too long");
  WriteFile(folder / "keep.txt", "k");
  fs::create_directories(folder / ".qtmp-00c0ffee");  // a folder of that name stays
  StagingChild killed(folder / "target.txt");
  killed.Kill();
  EXPECT_EQ(Names(folder.Path()).size(), 6u);  // the killed writer's temporary file is there
  EXPECT_EQ(platform::RemoveStagingLeftovers(folder.Path()), 2u);
  EXPECT_EQ(Names(folder.Path()),
            (std::set<std::string>{".qtmp-notmine1", ".qtmp-0123456789", "keep.txt", ".qtmp-00c0ffee"}));
  EXPECT_EQ(platform::RemoveStagingLeftovers(folder.Path()), 0u);
}

TEST(RemoveStagingLeftovers, LeavesTheFolderAloneWhileAWriterStagesThere) {
  TempFolder folder;
  WriteFile(folder / ".qtmp-0badf00d", "left over");
  {
    StagingChild live(folder / "target.txt");  // another process
    EXPECT_EQ(platform::RemoveStagingLeftovers(folder.Path()), 0u);
    EXPECT_EQ(Names(folder.Path()).size(), 2u);
  }
  {
    platform::StagedFile mine(folder / "mine.txt");  // this process
    EXPECT_EQ(platform::RemoveStagingLeftovers(folder.Path()), 0u);
    mine.Write("mine");
    mine.Commit();
  }
  // Both writers are gone: the killed child's file and the old one go.
  EXPECT_EQ(platform::RemoveStagingLeftovers(folder.Path()), 2u);
  EXPECT_EQ(Names(folder.Path()), (std::set<std::string>{"mine.txt"}));
}

}  // namespace
