// lsar's JSON listing read into members: what each entry would become, encryption found
// on an entry or on the archive, lsar's own fault, the format inside a compressed file,
// names as stored bytes or as UTF-8, and the entry limit.
#include "adapters/archive/lsar_members.hpp"

#include <gtest/gtest.h>

#include <string>

using namespace adapters;

namespace {

std::string listing(const std::string& entries, const std::string& top = "") {
  return "{\"lsarFormatVersion\": 2, \"lsarContents\": [" + entries + "]," + top +
         " \"lsarFormatName\": \"Tar\", \"lsarProperties\": {\"XADArchiveName\": \"upload.tar\"}}";
}

}  // namespace

TEST(LsarMembers, EntryFlagsBecomeMemberKinds) {
  struct Case {
    const char* entry;
    MemberKind kind;
  };
  const Case cases[] = {
      {R"({"XADFileName": "A.TXT", "XADFileSize": 5})", MemberKind::FILE},
      {R"({"XADFileName": "D", "XADIsDirectory": 1})", MemberKind::DIRECTORY},
      {R"({"XADFileName": "L", "XADIsLink": 1, "XADLinkDestination": "A.TXT"})", MemberKind::LINK},
      {R"({"XADFileName": "H", "XADIsLink": 1, "XADIsHardLink": 1, "XADLinkDestination": "A.TXT"})",
       MemberKind::SPECIAL},
      {R"({"XADFileName": "C", "XADIsCharacterDevice": 1})", MemberKind::SPECIAL},
      {R"({"XADFileName": "B", "XADIsBlockDevice": true})", MemberKind::SPECIAL},
      {R"({"XADFileName": "F", "XADIsFIFO": 1})", MemberKind::SPECIAL},
      {R"({"XADFileName": "N", "XADIsLink": 0, "XADIsDirectory": 0})", MemberKind::FILE},
  };
  for (const Case& c : cases) {
    ListedArchive archive;
    std::string error;
    ASSERT_TRUE(read_lsar_members(listing(c.entry), true, 10, archive, error)) << c.entry << ": " << error;
    ASSERT_EQ(archive.list.members.size(), 1u);
    EXPECT_EQ(archive.list.members[0].kind, c.kind) << c.entry;
  }
}

TEST(LsarMembers, EncryptionFaultsInnerFormatAndSizes) {
  std::string error;
  ListedArchive archive;
  ASSERT_TRUE(read_lsar_members(listing(R"({"XADFileName": "A", "XADFileSize": 1, "XADIsEncrypted": 1})"), true, 10,
                                archive, error));
  EXPECT_TRUE(archive.encrypted);
  std::string hidden =
      "{\"lsarContents\": [], \"lsarFormatName\": \"7-Zip\", \"lsarProperties\": {\"XADIsEncrypted\": 1}}";
  ASSERT_TRUE(read_lsar_members(hidden, false, 10, archive, error));
  EXPECT_TRUE(archive.encrypted);
  ASSERT_TRUE(
      read_lsar_members(listing(R"({"XADFileName": "A"})", " \"lsarError\": 3, \"lsarInnerFormatName\": \"Tar\","),
                        true, 10, archive, error));
  EXPECT_TRUE(archive.faulted);
  EXPECT_EQ(archive.inner_format, "Tar");
  EXPECT_FALSE(archive.list.whole) << "a file without a listed size";
  EXPECT_FALSE(archive.encrypted);
  ASSERT_TRUE(read_lsar_members(listing(R"({"XADFileName": "D", "XADIsDirectory": 1})"), true, 10, archive, error));
  EXPECT_TRUE(archive.list.whole) << "a directory has no size to list";
  EXPECT_FALSE(read_lsar_members("{\"lsarContents\": []}", true, 10, archive, error));
  EXPECT_FALSE(read_lsar_members(listing(R"({"XADFileSize": 1})"), true, 10, archive, error)) << "no name";
  EXPECT_FALSE(read_lsar_members(listing(R"({"XADFileName": 7})"), true, 10, archive, error));
}

TEST(LsarMembers, NamesAsBytesOrUtf8AndTheEntryLimit) {
  std::string error;
  ListedArchive archive;
  std::string entry = R"({"XADFileName": "\u00e9T\u00c9.TXT", "XADFileSize": 1})";
  ASSERT_TRUE(read_lsar_members(listing(entry), true, 10, archive, error));
  EXPECT_EQ(archive.list.members[0].name, "\xE9T\xC9.TXT");
  ASSERT_TRUE(read_lsar_members(listing(entry), false, 10, archive, error));
  EXPECT_EQ(archive.list.members[0].name, "\xC3\xA9T\xC3\x89.TXT");
  EXPECT_FALSE(read_lsar_members(listing(R"({"XADFileName": "\u4e2d"})"), true, 10, archive, error))
      << "no byte of a stored name is above U+00FF";
  std::string five;
  for (int i = 0; i < 5; ++i) five += std::string(i ? "," : "") + "{\"XADFileName\": \"F" + std::to_string(i) + "\"}";
  ASSERT_TRUE(read_lsar_members(listing(five), true, 2, archive, error));
  EXPECT_EQ(archive.list.members.size(), 3u) << "one past the limit, so that the limit shows";
  EXPECT_EQ(archive.entries, 5u);
}
