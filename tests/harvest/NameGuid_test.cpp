// SHA-1 and the name-based GUIDs made with it, against published vectors; the namespace a
// project's UpgradeCode gives; ids made from install paths.
#include "harvest/NameGuid.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "harvest/GuidEx.h"
#include "harvest/Ids.h"

namespace {

std::string Hex(const std::array<std::uint8_t, 20>& digest) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string text;
  for (const std::uint8_t b : digest) text.append(1, digits[b >> 4]).append(1, digits[b & 0xF]);
  return text;
}

// FIPS 180 and RFC 3174 vectors, and lengths about the padding's edges (55, 56 and 64
// bytes fill one block, spill into a second, fill a block exactly).
TEST(Sha1, GivesThePublishedDigests) {
  EXPECT_EQ(Hex(Sha1("")), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
  EXPECT_EQ(Hex(Sha1("abc")), "a9993e364706816aba3e25717850c26c9cd0d89d");
  EXPECT_EQ(Hex(Sha1("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")),
            "84983e441c3bd26ebaae4aa1f95129e5e54670f1");
  EXPECT_EQ(Hex(Sha1(std::string(1000000, 'a'))), "34aa973cd4c4daa4f61eeb2bdbad27316534016f");
  EXPECT_EQ(Hex(Sha1(std::string(55, 'x'))), "cef734ba81a024479e09eb5a75b6ddae62e6abf1");
  EXPECT_EQ(Hex(Sha1(std::string(56, 'x'))), "901305367c259952f4e7af8323f480d59f81335b");
  EXPECT_EQ(Hex(Sha1(std::string(64, 'x'))), "bb2fa3ee7afb9f54c6dfb5d021f14b1ffe40c163");
}

// RFC 9562's example (the DNS namespace and "www.example.com") and two more names.
TEST(NameBasedGuid, IsVersion5OfTheNamespaceAndTheName) {
  const platform::Guid dns = *ParseGuid("6ba7b810-9dad-11d1-80b4-00c04fd430c8");
  const platform::Guid url = *ParseGuid("{6BA7B811-9DAD-11D1-80B4-00C04FD430C8}");
  EXPECT_EQ(TGuidEx::GuidToText(NameBasedGuid(dns, "www.example.com")), "{2ED6657D-E927-568B-95E1-2665A8AEA6A2}");
  EXPECT_EQ(TGuidEx::GuidToText(NameBasedGuid(dns, "python.org")), "{886313E1-3B8A-5372-9B90-0C9AEE199E5D}");
  EXPECT_EQ(TGuidEx::GuidToText(NameBasedGuid(url, "http://example.com/x")), "{7053202B-F41D-5FDD-A6F3-8501FB44C567}");
  // With the namespace's 16 bytes: no name, a name that fills the first block exactly, one
  // that runs over several.
  EXPECT_EQ(TGuidEx::GuidToText(NameBasedGuid(dns, "")), "{4EBD0208-8328-5D69-8C44-EC50939C0967}");
  EXPECT_EQ(TGuidEx::GuidToText(NameBasedGuid(dns, std::string(48, 'd'))), "{87869BC1-D446-573C-A6BB-A1ABBBD51E74}");
  EXPECT_EQ(TGuidEx::GuidToText(NameBasedGuid(dns, std::string(200, 'd'))), "{B21AF52C-F477-547A-9D37-FD690736FA35}");
}

TEST(ParseGuid, TakesTheRegistryAndThePlainFormOnly) {
  for (const char* text : {"{0C7E5D1A-52B4-4F55-8E0B-6A4F1D2C9B31}", "0c7e5d1a-52b4-4f55-8e0b-6a4f1d2c9b31",
                           "  {0C7E5D1A-52B4-4F55-8E0B-6a4f1d2c9b31}\n"})
    EXPECT_EQ(TGuidEx::GuidToText(*ParseGuid(text)), "{0C7E5D1A-52B4-4F55-8E0B-6A4F1D2C9B31}") << text;
  for (const char* text : {"", "*", "PUT-GUID-HERE", "$(var.UpgradeCode)", "{0C7E5D1A-52B4-4F55-8E0B-6A4F1D2C9B3}",
                           "{0C7E5D1A-52B4-4F55-8E0B-6A4F1D2C9B31", "0C7E5D1A52B44F558E0B6A4F1D2C9B31xxxx",
                           "{0C7E5D1A-52B4-4F55-8E0B-6A4F1D2C9BZ1}", "0C7E5D1A-52B4-4F55-8E0B_6A4F1D2C9B31"})
    EXPECT_FALSE(ParseGuid(text).has_value()) << text;
}

TEST(ProductUpgradeCode, IsTheFirstProductsAttribute) {
  EXPECT_EQ(ProductUpgradeCode("<Wix><!-- <Product UpgradeCode=\"old\"> --><Product Id=\"*\"\n"
                               "   Name=\"a>b\" UpgradeCode='{0C7E5D1A-52B4-4F55-8E0B-6A4F1D2C9B31}'>"
                               "<Product UpgradeCode=\"second\"/></Product></Wix>"),
            "{0C7E5D1A-52B4-4F55-8E0B-6A4F1D2C9B31}");
  EXPECT_FALSE(ProductUpgradeCode("<Wix><Product Id=\"*\" Name=\"x\"></Product></Wix>").has_value());
  EXPECT_FALSE(ProductUpgradeCode("<Wix><ProductRef UpgradeCode=\"x\"/><Fragment/></Wix>").has_value());
  EXPECT_FALSE(ProductUpgradeCode("").has_value());
}

// An id from the install path: its kind, the readable end of the path, a hash of all of it;
// within Windows Installer's 72 characters with the prefix before it, the same for the same
// path, another for another path (case aside).
TEST(StableId, IsMadeFromTheInstallPath) {
  const std::string id = StableId("fil", "App\\bin\\new.dll", "APP\\BIN\\NEW.DLL", 4);
  EXPECT_TRUE(id.starts_with("fil_App_bin_new.dll_")) << id;
  EXPECT_EQ(id.size(), 20 + StableHashDigits);
  EXPECT_EQ(StableId("fil", "APP\\Bin\\New.dll", "APP\\BIN\\NEW.DLL", 4).substr(id.size() - StableHashDigits),
            id.substr(id.size() - StableHashDigits));
  EXPECT_NE(StableId("fil", "App\\bin\\new.dl", "APP\\BIN\\NEW.DL", 4), id);
  const std::string deep(300, 'd');
  std::set<std::string> ids;
  for (const std::size_t prefix : {0u, 10u, 50u, 56u, 60u, 80u}) {
    const std::string a = StableId("dir", "App\\" + deep + "\\x\\", "APP\\" + deep + "\\X\\", prefix);
    EXPECT_LE(prefix + a.size(), std::max<std::size_t>(MaxIdLength, prefix + 4 + StableHashDigits)) << a;
    EXPECT_TRUE(prefix >= 56 || a.find("_x_") != std::string::npos) << prefix << " " << a;
    ids.insert(a);
  }
  EXPECT_EQ(StableId("cmp", "\xC3\xA9t\xC3\xA9\\2nd", "\xC3\x89T\xC3\x89\\2ND", 0).substr(0, 11), "cmp_t__2nd_");
}

}  // namespace
