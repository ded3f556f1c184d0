// The registry store on Windows, against the real registry (wine's, in the tests): each
// test works below a key of its own under SOFTWARE\Zirvane and removes it after.
#include "platform/RegistryStore.h"

#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <string>
#include <vector>

#include "platform/ProgramPath.h"
#include "platform/windows/Text.h"
#include "tests/common/ChildProcess.h"

namespace {

using platform::RegistryError;
using platform::RegistryStore;

class WindowsRegistryStore : public testing::Test {
 protected:
  // Runs after a failed ASSERT too, so a failed test leaves no keys behind. Deleting root takes
  // everything the tests make below it.
  void TearDown() override { ::RegDeleteTreeW(HKEY_CURRENT_USER, platform::windows::Wide(root).c_str()); }

  // The type and bytes of a value as the system holds it.
  static std::pair<DWORD, std::vector<BYTE>> Raw(const std::string& key, const std::string& name) {
    DWORD type = 0, size = 0;
    const std::wstring k = platform::windows::Wide(key), n = platform::windows::Wide(name);
    // The first call passes no buffer and only asks for the size. Any type is accepted, so a value
    // stored with the wrong one reaches the caller's comparison and is not refused here.
    EXPECT_EQ(::RegGetValueW(HKEY_CURRENT_USER, k.c_str(), n.c_str(), RRF_RT_ANY | RRF_NOEXPAND, &type, nullptr, &size),
              ERROR_SUCCESS);
    std::vector<BYTE> data(size);
    ::RegGetValueW(HKEY_CURRENT_USER, k.c_str(), n.c_str(), RRF_RT_ANY | RRF_NOEXPAND, &type, data.data(), &size);
    // The bytes are returned as stored, including the terminating null of a string.
    return {type, data};
  }

  template <class F>
  static RegistryError::Kind ErrorOf(F f) {
    // Only RegistryError is turned into a kind; any other exception goes on to the test framework
    // and fails the test.
    try {
      f();
    } catch (const RegistryError& e) {
      return e.kind();
    }
    ADD_FAILURE() << "no RegistryError";
    // Reached only after the failure is recorded, so it cannot make a comparison with Io pass the
    // test.
    return RegistryError::Kind::Io;
  }

  // The random number keeps test runs on the same account out of each other's keys.
  const std::string root = "SOFTWARE\\Zirvane\\QuarnelTests" + std::to_string(std::random_device()());
  // Must stay declared after root: members are initialised in order of declaration, and this one
  // is built from it.
  const std::string formKey = root + "\\Quarnel\\QuarnelForm";
};

TEST_F(WindowsRegistryStore, TypedValuesAreTheSystemsDwordsAndStrings) {
  RegistryStore store;  // the system's registry, under HKEY_CURRENT_USER (Raw reads it there)
  ASSERT_TRUE(store.OpenKey(formKey, true));
  // Eleven bytes with a null at index 7, so the length read back must come from the stored size
  // and not from the first null.
  const std::string awkward("a\\\"b\nc\r\0d\xC3\xA9", 11);
  store.WriteInteger("Width", INT_MAX);
  store.WriteInteger("x", -8);
  store.WriteString("GridFiles", "64,120,80");
  store.WriteString("Awkward", awkward);
  store.WriteString("", "unnamed");

  const auto [widthType, width] = Raw(formKey, "Width");
  EXPECT_EQ(widthType, static_cast<DWORD>(REG_DWORD));
  // Lowest byte first: INT_MAX is 0x7FFFFFFF, and -8 below is 0xFFFFFFF8.
  EXPECT_EQ(width, (std::vector<BYTE>{0xFF, 0xFF, 0xFF, 0x7F}));
  EXPECT_EQ(Raw(formKey, "x").second, (std::vector<BYTE>{0xF8, 0xFF, 0xFF, 0xFF}));
  const auto [textType, text] = Raw(formKey, "GridFiles");
  EXPECT_EQ(textType, static_cast<DWORD>(REG_SZ));
  // Nine characters and the null make 10 units of 2 bytes each.
  EXPECT_EQ(text.size(), 20u);  // UTF-16 with its terminating null

  RegistryStore again;
  ASSERT_TRUE(again.OpenKey(formKey, false));
  EXPECT_EQ(again.ReadInteger("Width"), INT_MAX);
  EXPECT_EQ(again.ReadInteger("x"), -8);
  EXPECT_EQ(again.ReadString("GridFiles"), "64,120,80");
  EXPECT_EQ(again.ReadString("Awkward"), awkward);
  EXPECT_EQ(again.ReadString(""), "unnamed");
  again.WriteString("x", "now text");  // a write replaces a value of the other type
  EXPECT_EQ(again.ReadString("x"), "now text");
}

TEST_F(WindowsRegistryStore, KeysAndNamesCompareWithoutCaseAndEmptyPartsAreSkipped) {
  RegistryStore store;
  // The doubled separator and the one at the end each give an empty part; skipping them leads to
  // the key Setting directly below formKey, which the second store opens by its plain path.
  ASSERT_TRUE(store.OpenKey(formKey + "\\\\Setting\\", true));
  store.WriteString("EditProject", "C:\\Company\\Wix\\ProductInstall.wxs");
  RegistryStore upper;
  ASSERT_TRUE(upper.OpenKey(formKey + "\\SETTING", false));
  EXPECT_TRUE(upper.ValueExists("editproject"));
  EXPECT_EQ(upper.ReadString("EDITPROJECT"), "C:\\Company\\Wix\\ProductInstall.wxs");
  EXPECT_TRUE(store.KeyExists(root + "\\quarnel"));
}

TEST_F(WindowsRegistryStore, MissingKeysValuesAndOtherTypesAreErrorsOfTheirKind) {
  RegistryStore store;
  EXPECT_FALSE(store.KeyExists(formKey));
  EXPECT_FALSE(store.OpenKey(formKey, false));
  EXPECT_FALSE(store.KeyExists(formKey));  // a failed open makes nothing
  ASSERT_TRUE(store.OpenKey(formKey, true));
  store.WriteInteger("n", 5);
  EXPECT_FALSE(store.OpenKey(root + "\\Other", false));
  EXPECT_EQ(store.ReadInteger("n"), 5);  // a failed open keeps the current key
  EXPECT_FALSE(store.ValueExists("missing"));
  EXPECT_EQ(ErrorOf([&] { store.ReadInteger("missing"); }), RegistryError::Kind::NoSuchValue);
  EXPECT_EQ(ErrorOf([&] { store.ReadString("n"); }), RegistryError::Kind::WrongType);
  EXPECT_EQ(ErrorOf([&] { store.OpenKey(root + "\\bad\x01name", true); }), RegistryError::Kind::BadName);
  ::RegDeleteTreeW(HKEY_CURRENT_USER, platform::windows::Wide(root).c_str());
  // The key was deleted behind the store's back while still current, which is told apart from a
  // value missing in a key that exists.
  EXPECT_EQ(ErrorOf([&] { store.ReadInteger("n"); }), RegistryError::Kind::NoSuchKey);
  store.WriteInteger("n", 6);  // a write makes the current key again
  EXPECT_EQ(store.ReadInteger("n"), 6);
}

TEST_F(WindowsRegistryStore, TwoProgramsWritingAtOnceLoseNothing) {
  constexpr int Rounds = 100;
  const std::string self = platform::ProgramPath();
  // The writer lies in the same folder as this test program. Its first argument goes to the
  // store's constructor, and here it names a registry root, not a file.
  const HANDLE writer = testing_support::StartProgram({self.substr(0, self.rfind('\\')) + "\\registry_writer.exe",
                                                       "HKEY_CURRENT_USER", formKey, "other", std::to_string(Rounds)});
  for (int i = 0; i < Rounds; ++i) {
    // A new store per round makes each write open the key anew, as the other program does, while
    // both work on the same key.
    RegistryStore store;
    store.OpenKey(formKey, true);
    store.WriteInteger("mine" + std::to_string(i), i);
  }
  // The other program's values are complete only once it has ended, and with an exit code other
  // than 0 the checks below would mean nothing.
  ASSERT_EQ(testing_support::WaitProgram(writer), 0);
  RegistryStore store;
  ASSERT_TRUE(store.OpenKey(formKey, false));
  // Three values per round, 300 in all: one integer from this program, an integer and a text from
  // the other.
  for (int i = 0; i < Rounds; ++i) {
    EXPECT_EQ(store.ReadInteger("mine" + std::to_string(i)), i);
    EXPECT_EQ(store.ReadInteger("other" + std::to_string(i)), i);
    EXPECT_EQ(store.ReadString("othertext" + std::to_string(i)), "other wrote " + std::to_string(i));
  }
}

}  // namespace
