/*
 * Drives the file-backed registry store through its public calls, with a fresh temporary folder
 * for each test. A test opens a key, which becomes the current one for the reads and writes that
 * follow, and then checks the outcome through the same store, a second store on the same path, the
 * raw text and metadata of the file, or a hive parsed from it. Failures arrive as RegistryError,
 * and a helper turns them into a kind to compare. Two tests also start a separate writer program,
 * one to have two processes write at once and one to kill writers while they run.
 */
#include "platform/RegistryStore.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <climits>
#include <filesystem>
#include <string>

#include "platform/AtomicFile.h"
#include "platform/posix/RegistryFile.h"
#include "tests/common/ChildProcess.h"
#include "tests/common/ScopedEnv.h"
#include "tests/common/TempFolder.h"

namespace {

using platform::RegistryError;
using platform::RegistryStore;
using testing_support::ReadFile;
using testing_support::ScopedEnv;
using testing_support::TempFolder;
using testing_support::WriteFile;
namespace fs = std::filesystem;

// Given without a root: the store files it under HKEY_CURRENT_USER, as the expected file texts
// below show.
constexpr const char* FormKey = "SOFTWARE\\Zirvane\\Quarnel\\QuarnelForm";

class RegistryStoreTest : public testing::Test {
 protected:
  // The fixture does not make the Zirvane folder, so a store's first write has to create it. Tests
  // that put something of their own in the file's place make the folder first.
  std::string File() const { return config / "Zirvane/registry.reg"; }
  RegistryStore OpenStore() const { return RegistryStore(File()); }

  // Runs f and returns the kind of RegistryError it threw; fails the test if none.
  template <class F>
  static RegistryError::Kind ErrorOf(F f) {
    // An exception of another type is not caught here; it reaches the test framework, which
    // reports the test as failed.
    try {
      f();
    } catch (const RegistryError& e) {
      return e.kind();
    }
    ADD_FAILURE() << "no RegistryError";
    // Only satisfies the return type: the failure is already recorded, so a test that expects Io
    // cannot pass through this line.
    return RegistryError::Kind::Io;
  }

  TempFolder config;
};

TEST_F(RegistryStoreTest, DefaultFileFollowsXdgConfigHome) {
  {
    ScopedEnv xdg("XDG_CONFIG_HOME", config.Path());
    EXPECT_EQ(platform::DefaultRegistryFile(), File());
  }
  // Fixed for the remaining cases, so that the expected fallback path does not depend on the
  // account that runs the tests.
  ScopedEnv home("HOME", "/home/someone");
  {
    ScopedEnv xdg("XDG_CONFIG_HOME", std::nullopt);
    EXPECT_EQ(platform::DefaultRegistryFile(), "/home/someone/.config/Zirvane/registry.reg");
  }
  ScopedEnv xdg("XDG_CONFIG_HOME", "relative/folder");  // not absolute: ignored
  EXPECT_EQ(platform::DefaultRegistryFile(), "/home/someone/.config/Zirvane/registry.reg");
}

TEST_F(RegistryStoreTest, TypedValuesReadBackWithTheirTypes) {
  RegistryStore store = OpenStore();
  ASSERT_TRUE(store.OpenKey(FormKey, true));
  // The length is given because the text holds a null at index 7, where construction from a plain
  // pointer would stop. a, backslash, quote, b, LF, c, CR, null, d and the two bytes of the
  // accented letter make 11.
  const std::string awkward("a\\\"b\nc\r\0d\xC3\xA9", 11);
  // The file holds integers as eight hex digits without a sign, so a negative number and both ends
  // of the int range check the conversion both ways: -8 is kept as fffffff8 and must not come back
  // as 4294967288.
  store.WriteInteger("x", -8);
  store.WriteInteger("Width", INT_MAX);
  store.WriteInteger("Height", INT_MIN);
  store.WriteString("GridFiles", "64,120,80");
  store.WriteString("Awkward", awkward);
  store.WriteString("", "unnamed");

  RegistryStore again = OpenStore();
  // Opened without the create flag, so the key itself must have been stored. The reads below need
  // a current key, hence the ASSERT.
  ASSERT_TRUE(again.OpenKey(FormKey, false));
  EXPECT_EQ(again.ReadInteger("x"), -8);
  EXPECT_EQ(again.ReadInteger("Width"), INT_MAX);
  EXPECT_EQ(again.ReadInteger("Height"), INT_MIN);
  EXPECT_EQ(again.ReadString("GridFiles"), "64,120,80");
  EXPECT_EQ(again.ReadString("Awkward"), awkward);
  EXPECT_EQ(again.ReadString(""), "unnamed");
  // A write replaces a value of the other type.
  again.WriteString("x", "now text");
  EXPECT_EQ(again.ReadString("x"), "now text");
}

TEST_F(RegistryStoreTest, ReadingTheOtherTypeOrAMissingValueFails) {
  RegistryStore store = OpenStore();
  store.OpenKey(FormKey, true);
  store.WriteString("x", "12");
  store.WriteInteger("y", 12);
  EXPECT_EQ(ErrorOf([&] { store.ReadInteger("x"); }), RegistryError::Kind::WrongType);
  EXPECT_EQ(ErrorOf([&] { store.ReadString("y"); }), RegistryError::Kind::WrongType);
  EXPECT_EQ(ErrorOf([&] { store.ReadInteger("Height"); }), RegistryError::Kind::NoSuchValue);
  EXPECT_FALSE(store.ValueExists("Height"));
  // A missing key is an ordinary false result here, not an exception as a missing value is.
  EXPECT_FALSE(store.OpenKey("SOFTWARE\\Zirvane\\Other", false));
  EXPECT_EQ(store.ReadString("x"), "12");  // a failed open keeps the current key
  RegistryStore fresh = OpenStore();
  fresh.OpenKey("SOFTWARE\\Elsewhere", true);
  // The value y exists in the same file but under FormKey, so lookups must stay within the current
  // key.
  EXPECT_FALSE(fresh.ValueExists("y"));
  // This store has opened no key at all; the read still reports a missing value.
  EXPECT_EQ(ErrorOf([&] { RegistryStore(File()).ReadInteger("y"); }), RegistryError::Kind::NoSuchValue);
}

TEST_F(RegistryStoreTest, NamesInAnotherCaseFindTheSameKeyAndValue) {
  RegistryStore store = OpenStore();
  store.OpenKey(FormKey, true);
  store.WriteInteger("Width", 640);
  EXPECT_TRUE(store.KeyExists("software\\ZIRVANE\\quarnel\\quarnelform"));
  EXPECT_TRUE(store.KeyExists("Software\\Zirvane"));  // the keys above exist as well
  // Parts of a path must match whole: Zirv is only the beginning of Zirvane.
  EXPECT_FALSE(store.KeyExists("Software\\Zirv"));
  // Even with the create flag, another spelling must lead to the existing key and not add a second
  // one.
  ASSERT_TRUE(store.OpenKey("SOFTWARE\\ZIRVANE\\QUARNEL\\QUARNELFORM", true));
  EXPECT_EQ(store.ReadInteger("width"), 640);
  store.WriteInteger("WIDTH", 800);
  EXPECT_EQ(store.ReadInteger("Width"), 800);
  const std::string text = ReadFile(File());
  // The first spelling of key and value outlives later use in another case: writing WIDTH changed
  // the number under the name Width to 800, which is 0x320.
  EXPECT_NE(text.find("[HKEY_CURRENT_USER\\SOFTWARE\\Zirvane\\Quarnel\\QuarnelForm]\n\"Width\"=dword:00000320\n"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("QUARNEL"), std::string::npos) << text;
}

TEST_F(RegistryStoreTest, FileIsARegistryExportForAPerson) {
  RegistryStore store = OpenStore();
  store.OpenKey(FormKey, true);
  store.WriteInteger("y", 100);
  store.WriteInteger("x", -8);
  store.OpenKey(std::string(FormKey) + "\\Setting", true);
  store.WriteString("EditProject", "C:\\Company\\Wix\\ProductInstall.wxs");
  // Parent keys get headers of their own, values keep the order of writing (y before x), and a
  // blank line ends each key. 100 is 0x64, and -8 is 2^32 - 8, or fffffff8. Backslashes are
  // doubled inside a quoted value but not in a key header.
  EXPECT_EQ(ReadFile(File()),
            "Windows Registry Editor Version 5.00\n"
            "\n"
            "[HKEY_CURRENT_USER\\SOFTWARE]\n"
            "\n"
            "[HKEY_CURRENT_USER\\SOFTWARE\\Zirvane]\n"
            "\n"
            "[HKEY_CURRENT_USER\\SOFTWARE\\Zirvane\\Quarnel]\n"
            "\n"
            "[HKEY_CURRENT_USER\\SOFTWARE\\Zirvane\\Quarnel\\QuarnelForm]\n"
            "\"y\"=dword:00000064\n"
            "\"x\"=dword:fffffff8\n"
            "\n"
            "[HKEY_CURRENT_USER\\SOFTWARE\\Zirvane\\Quarnel\\QuarnelForm\\Setting]\n"
            "\"EditProject\"=\"C:\\\\Company\\\\Wix\\\\ProductInstall.wxs\"\n"
            "\n");
  struct stat st;
  ASSERT_EQ(stat(File().c_str(), &st), 0);
  // The mask drops the file type bits and leaves the permissions: read and write for the owner,
  // nothing for anyone else.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(RegistryStoreTest, ReadsAFileEditedByHand) {
  fs::create_directories(config / "Zirvane");
  // Unlike the store's own output, this has a byte order mark, CRLF line ends, a comment, a
  // lower-case root, an upper-case hex digit, @ for the unnamed value and blanks around an entry.
  // 0x2A is 42.
  WriteFile(File(),
            "\xEF\xBB\xBFWindows Registry Editor Version 5.00\r\n"
            "\r\n"
            "; written by hand\r\n"
            "[hkey_current_user\\Software\\Zirvane\\Tool\\Form]\r\n"
            "\"Count\"=dword:0000002A\r\n"
            "@=\"default\"\r\n"
            "  \"Path\"=\"a \\\"b\\\"\"  \r\n");
  RegistryStore store = OpenStore();
  // Tool has no header of its own in the file; it exists because Form lies below it.
  EXPECT_TRUE(store.KeyExists("SOFTWARE\\Zirvane\\Tool"));
  ASSERT_TRUE(store.OpenKey("SOFTWARE\\Zirvane\\Tool\\Form", false));
  EXPECT_EQ(store.ReadInteger("Count"), 42);
  EXPECT_EQ(store.ReadString(""), "default");
  EXPECT_EQ(store.ReadString("Path"), "a \"b\"");
}

TEST_F(RegistryStoreTest, UnparsableFileIsSetAsideAndNeverOverwritten) {
  fs::create_directories(config / "Zirvane");
  // The header line and the key have the form the store itself writes; the hex value is neither of
  // the two kinds it writes, dword and quoted string.
  const std::string garbage = "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\A]\n\"x\"=hex:00\n";
  WriteFile(File(), garbage);
  RegistryStore store = OpenStore();
  EXPECT_EQ(ErrorOf([&] { store.OpenKey(FormKey, true); }), RegistryError::Kind::Unparsable);
  EXPECT_EQ(ReadFile(File() + ".unparsable"), garbage);
  // The bad file was moved, not copied, which leaves the name free for a new one.
  EXPECT_FALSE(fs::exists(File()));

  // The store starts afresh; a second bad file does not replace the first one set aside.
  store.OpenKey(FormKey, true);
  store.WriteInteger("x", 1);
  EXPECT_EQ(RegistryStore(File()).KeyExists(FormKey), true);
  WriteFile(File(), "not a registry file");
  // The same store object meets the new content, so it has to look at the file again on this call
  // and cannot rely on what it wrote before.
  EXPECT_EQ(ErrorOf([&] { store.KeyExists(FormKey); }), RegistryError::Kind::Unparsable);
  EXPECT_EQ(ReadFile(File() + ".unparsable"), garbage);
  EXPECT_EQ(ReadFile(File() + ".unparsable-2"), "not a registry file");
}

TEST_F(RegistryStoreTest, UnreadableFileFailsAndStaysWhereItIs) {
  fs::create_directories(File());  // a folder in the file's place cannot be read as a file
  RegistryStore store = OpenStore();
  EXPECT_EQ(ErrorOf([&] { store.KeyExists(FormKey); }), RegistryError::Kind::Io);
  EXPECT_EQ(ErrorOf([&] { store.OpenKey(FormKey, true); }), RegistryError::Kind::Io);
  EXPECT_TRUE(fs::is_directory(File()));
  // Setting aside is for content that was read and did not parse. A failed read says nothing about
  // the content, so the path is left alone.
  EXPECT_FALSE(fs::exists(File() + ".unparsable"));
}

TEST_F(RegistryStoreTest, KeyNameWithAControlCharacterIsRefused) {
  RegistryStore store = OpenStore();
  // The file is made of lines, and a line break in a key name would split its header in two.
  EXPECT_EQ(ErrorOf([&] { store.OpenKey("SOFTWARE\\bad\nname", true); }), RegistryError::Kind::BadName);
  EXPECT_FALSE(fs::exists(File()));
}

TEST_F(RegistryStoreTest, NothingIsWrittenWhenNothingChanges) {
  RegistryStore store = OpenStore();
  store.OpenKey(FormKey, true);
  store.WriteInteger("x", 5);
  struct stat first, second;
  ASSERT_EQ(stat(File().c_str(), &first), 0);
  // Neither opening an existing key with the create flag nor writing an equal number under a name
  // in another case may touch the file.
  store.OpenKey(FormKey, true);
  store.WriteInteger("X", 5);
  ASSERT_EQ(stat(File().c_str(), &second), 0);
  EXPECT_EQ(first.st_ino, second.st_ino);  // every write replaces the file by a new one
  store.WriteInteger("x", 6);
  ASSERT_EQ(stat(File().c_str(), &second), 0);
  // The replacement is made while the old file still exists, so the two cannot share an inode
  // number.
  EXPECT_NE(first.st_ino, second.st_ino);
}

TEST_F(RegistryStoreTest, TwoProgramsWritingAtOnceLoseNothing) {
  constexpr int Rounds = 150;
  // Both programs write an integer and a text per round into the same key, 2 x 150 x 2 = 600
  // values in all. If one wrote the file back from a stale reading, values of the other would
  // vanish.
  const pid_t a = testing_support::StartProgram({REGISTRY_WRITER, File(), FormKey, "a", std::to_string(Rounds)});
  const pid_t b = testing_support::StartProgram({REGISTRY_WRITER, File(), FormKey, "b", std::to_string(Rounds)});
  EXPECT_EQ(testing_support::WaitProgram(a), 0);
  EXPECT_EQ(testing_support::WaitProgram(b), 0);

  const platform::RegistryHive hive = platform::RegistryHive::Parse(ReadFile(File()));
  // The field a type does not use must be at rest as well: an empty text for a dword, 0 for a
  // string.
  const auto holds = [&](const std::string& name, platform::RegistryValueType type, const std::string& text,
                         int number) {
    const platform::RegistryValue* value = hive.FindValue(FormKey, name);
    return value && value->Type == type && value->Text == text && value->Number == static_cast<std::uint32_t>(number);
  };
  int lost = 0;
  for (const std::string prefix : {"a", "b"})
    for (int i = 0; i < Rounds; ++i) {
      const std::string n = std::to_string(i);
      // Losses are counted so that a bad run gives one number and not hundreds of messages. For
      // prefix a and i = 7 the pair is a7 = 7 and atext7 = "a wrote 7".
      lost += !holds(prefix + n, platform::RegistryValueType::DWord, "", i);
      lost += !holds(prefix + "text" + n, platform::RegistryValueType::String, prefix + " wrote " + n, 0);
    }
  EXPECT_EQ(lost, 0);
  // A program that had read a half-written file would have found it unparsable and left this
  // behind.
  EXPECT_FALSE(fs::exists(File() + ".unparsable"));
}

TEST_F(RegistryStoreTest, FifoInTheFilesPlaceIsAnUnreadableStoreThatNeverBlocks) {
  fs::create_directories(config / "Zirvane");
  // A plain open of a FIFO for reading waits for a writer, and none comes here, so a store without
  // a check would hang.
  ASSERT_EQ(mkfifo(File().c_str(), 0600), 0);
  RegistryStore store = OpenStore();
  EXPECT_EQ(ErrorOf([&] { store.KeyExists(FormKey); }), RegistryError::Kind::Io);
  EXPECT_EQ(ErrorOf([&] { store.OpenKey(FormKey, true); }), RegistryError::Kind::Io);
  EXPECT_TRUE(fs::is_fifo(File()));
  // A device in its place is no store either, and is never read.
  fs::remove(File());
  // Reading this device to its end would never finish. The path is a link, so the check has to
  // judge what the link leads to.
  fs::create_symlink("/dev/zero", File());
  EXPECT_EQ(ErrorOf([&] { store.KeyExists(FormKey); }), RegistryError::Kind::Io);
}

TEST_F(RegistryStoreTest, LinkInTheFilesPlaceIsWrittenThroughToItsTarget) {
  fs::create_directories(config / "Zirvane");
  fs::create_directories(config / "elsewhere");
  // A relative target counts from the link's own folder, so this leads to
  // config/elsewhere/real.reg, which does not exist until the store writes it.
  fs::create_symlink("../elsewhere/real.reg", File());
  RegistryStore store = OpenStore();
  store.OpenKey(FormKey, true);
  store.WriteString("kept", "through the link");
  store.WriteInteger("n", 7);
  // Renaming a new file onto the link's own path would have put a plain file here and left the
  // target without the values.
  EXPECT_TRUE(fs::is_symlink(File()));
  RegistryStore target(config / "elsewhere/real.reg");
  ASSERT_TRUE(target.OpenKey(FormKey, false));
  EXPECT_EQ(target.ReadString("kept"), "through the link");
  EXPECT_EQ(target.ReadInteger("n"), 7);
  // Both folders are searched, since a temporary file could be left beside the link or beside its
  // target.
  for (const std::string& folder : {config / "Zirvane", config / "elsewhere"})
    for (const auto& entry : fs::directory_iterator(folder))
      EXPECT_FALSE(platform::IsStagingName(entry.path().filename().string())) << entry.path();
}

// Writers killed at any moment leave temporary files; the next writer removes them.
TEST_F(RegistryStoreTest, NextWriterRemovesWhatKilledWritersLeft) {
  for (int round = 0; round < 20; ++round) {
    // So many rounds that the writer is still busy when the kill comes.
    const pid_t writer = testing_support::StartProgram({REGISTRY_WRITER, File(), FormKey, "k", "100000"});
    // In the first round this waits for the first write; later the file is already there, so the
    // kill can also strike while the writer is starting.
    ASSERT_TRUE(testing_support::WaitForFile(File()));
    kill(writer, SIGKILL);
    testing_support::WaitProgram(writer);
  }
  // The killed writers may by chance have left nothing, so one file with a staging name is planted
  // to give the clean-up something to remove.
  WriteFile(config / "Zirvane/.qtmp-0badf00d", "surely left over");
  RegistryStore store = OpenStore();
  store.OpenKey(FormKey, true);
  store.WriteString("after", "the kills");
  for (const auto& entry : fs::directory_iterator(config / "Zirvane"))
    EXPECT_FALSE(platform::IsStagingName(entry.path().filename().string())) << entry.path();
  // The registry file itself must have come through all the kills in a readable state.
  EXPECT_EQ(RegistryStore(File()).OpenKey(FormKey, false), true);
  store.OpenKey(FormKey, false);
  EXPECT_EQ(store.ReadString("after"), "the kills");
}

}  // namespace
