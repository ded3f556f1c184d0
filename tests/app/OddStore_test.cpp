// The window over odd things in the registry store's place: a FIFO, a link to a file
// elsewhere, and temporary files that a writer killed mid-write left beside it.
#include <sys/stat.h>

#include <filesystem>

#include "platform/AtomicFile.h"
#include "platform/RegistryStore.h"
#include "tests/app/WindowTest.h"

namespace {

namespace fs = std::filesystem;
using testing_support::WriteFile;
using window_test::WindowTest;

// Puts something unusual at the path of the store file, starts and closes the window over it, then
// checks both the window and the disk. The fixture makes the folder before the window starts, so a
// test can lay out its FIFO, link or leftover files first. What the window saved is read back
// through a second RegistryStore opened after Exit.
constexpr const char* FormKey = "SOFTWARE\\Zirvane\\app_tests\\QuarnelForm";

class OddStoreTest : public WindowTest {
 protected:
  OddStoreTest() : folder(config / "Zirvane"), file(folder + "/registry.reg") { fs::create_directories(folder); }

  // Looks at one folder without going into its subfolders; platform::IsStagingName decides which
  // names count as temporary.
  std::vector<std::string> StagingFiles(const std::string& where) const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(where))
      if (platform::IsStagingName(entry.path().filename().string())) names.push_back(entry.path().filename());
    return names;
  }

  const std::string folder, file;
};

TEST_F(OddStoreTest, FifoInTheStoresPlaceLeavesTheWindowAtItsDesignedPlace) {
  ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
  TQuarnelForm& w = Start();  // would wait for ever for a writer of the FIFO
  EXPECT_EQ(w.BoundsRect(), Rect(131, 101, 131 + 593, 101 + 599));
  EXPECT_EQ(w.EditFreqPrepend->Text(), "fragment_");
  Exit();
  EXPECT_TRUE(fs::is_fifo(file));
}

TEST_F(OddStoreTest, LinkInTheStoresPlaceIsReadAndWrittenThroughToItsTarget) {
  fs::create_directories(config / "dotfiles");
  const std::string target = config / "dotfiles/quarnel.reg";
  {
    // The block ends this store's life before the window starts, so the two don't have the file
    // open together.
    platform::RegistryStore earlier(target);
    earlier.OpenKey(FormKey, true);
    for (const auto& [name, value] : {std::pair{"x", 40}, {"y", 30}, {"Width", 620}, {"Height", 640}})
      earlier.WriteInteger(name, value);
  }
  // A relative link is resolved from the folder that holds it, so from config/Zirvane this leads
  // to config/dotfiles/quarnel.reg, the file in target.
  fs::create_symlink("../dotfiles/quarnel.reg", file);
  TQuarnelForm& w = Start();
  EXPECT_EQ(w.BoundsRect(), Rect(40, 30, 40 + 620, 30 + 640));  // read through the link
  Type(w.EditFreqPrepend, "linked_");
  // The arguments are left, top, width and height, so the store must hold x 70 and Width 600.
  w.SetBounds(70, 60, 600, 610);
  Exit();
  EXPECT_TRUE(fs::is_symlink(file));
  platform::RegistryStore stored(target);
  ASSERT_TRUE(stored.OpenKey(FormKey, false));
  EXPECT_EQ(stored.ReadInteger("x"), 70);
  EXPECT_EQ(stored.ReadInteger("Width"), 600);
  ASSERT_TRUE(stored.OpenKey(std::string(FormKey) + "\\Setting", false));
  EXPECT_EQ(stored.ReadString("EditFreqPrepend"), "linked_");
  EXPECT_TRUE(StagingFiles(folder).empty());
  // Both folders are searched, since a temporary file could be left beside the link or beside its
  // target.
  EXPECT_TRUE(StagingFiles(config / "dotfiles").empty());
}

TEST_F(OddStoreTest, TemporaryFilesOfAKilledWriterAreGoneAfterTheWindowCloses) {
  WriteFile(folder + "/.qtmp-0badf00d", std::string(1 << 16, 'x'));
  WriteFile(folder + "/.qtmp-12345678", "half a store");
  TQuarnelForm& w = Start();
  Type(w.EditFreqPrepend, "after_");
  Exit();
  EXPECT_TRUE(StagingFiles(folder).empty());
  platform::RegistryStore stored(file);
  ASSERT_TRUE(stored.OpenKey(std::string(FormKey) + "\\Setting", false));
  EXPECT_EQ(stored.ReadString("EditFreqPrepend"), "after_");
}

}  // namespace
