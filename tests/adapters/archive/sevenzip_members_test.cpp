// 7-Zip's technical listing read into members: what each entry would become, from the
// Unix mode, the folder flag and the link fields; encryption; the archive's type and the
// errors 7-Zip met; and listings whose lines a name holding a line break could have forged.
#include "adapters/archive/sevenzip_members.hpp"

#include <gtest/gtest.h>

#include <string>

using namespace adapters;

namespace {

const char HEAD[] =
    "\n7-Zip [64] 26.02 : Copyright (c) 1999-2026 Igor Pavlov : 2026-06-25\n\n"
    "Scanning the drive for archives:\n1 file, 336 bytes (1 KiB)\n\nListing archive: upload.rar\n\n--\n"
    "Path = upload.rar\nType = ";

// An entry as 7-Zip lists RAR 5 members.
std::string rar5_entry(const std::string& path, const std::string& attributes, const std::string& size = "5",
                       const std::string& symbolic = "", const std::string& hard = "",
                       const std::string& encrypted = "-", const std::string& folder = "-") {
  return "Path = " + path + "\nFolder = " + folder + "\nSize = " + size + "\nPacked Size = 0\nAttributes = " +
         attributes + "\nEncrypted = " + encrypted + "\nCRC = 00000000\nSymbolic Link = " + symbolic +
         "\nHard Link = " + hard + "\nCopy Link = \n\n";
}

std::string listing(const std::string& entries, const std::string& type = "Rar5", const std::string& block = "") {
  return HEAD + type + "\nPhysical Size = 336\n" + block + "\n----------\n" + entries;
}

}  // namespace

TEST(SevenzipMembers, EntriesBecomeMemberKinds) {
  struct Case {
    std::string entry;
    MemberKind kind;
    std::string target;
  };
  const Case cases[] = {
      {rar5_entry("A.TXT", " -rw-r--r--"), MemberKind::FILE, ""},
      {rar5_entry("D", "D drwxr-xr-x", "0", "", "", "-", "+"), MemberKind::DIRECTORY, ""},
      {rar5_entry("W", "D", "0"), MemberKind::DIRECTORY, ""},  // DOS attributes alone
      {rar5_entry("F", "A", "0", "", "", "-", "+"), MemberKind::DIRECTORY, ""},
      {rar5_entry("L", " lrwxr-xr-x", "8", "../OUT"), MemberKind::LINK, "../OUT"},
      {rar5_entry("L4", " lrwxrwxrwx", "8"), MemberKind::LINK, ""},  // a RAR 4 link: its target is data
      {rar5_entry("H", " -rw-r--r--", "5", "", "A.TXT"), MemberKind::SPECIAL, ""},
      {rar5_entry("C", " crw-r--r--", "0"), MemberKind::SPECIAL, ""},
      {rar5_entry("B", " brw-r--r--", "0"), MemberKind::SPECIAL, ""},
      {rar5_entry("P", " prw-r--r--", "0"), MemberKind::SPECIAL, ""},
  };
  for (const Case& c : cases) {
    ListedArchive archive;
    std::string error;
    ASSERT_TRUE(read_sevenzip_members(listing(c.entry), 10, archive, error)) << c.entry << error;
    ASSERT_EQ(archive.list.members.size(), 1u) << c.entry;
    EXPECT_EQ(archive.list.members[0].kind, c.kind) << c.entry;
    EXPECT_EQ(archive.list.members[0].link_target, c.target) << c.entry;
  }
}

TEST(SevenzipMembers, TypeSizesEncryptionErrorsAndTheEntryLimit) {
  ListedArchive archive;
  std::string error;
  std::string two = rar5_entry("A.TXT", " -rw-r--r--", "18446744073709551615") +
                    rar5_entry("B.TXT", " -rw-r--r--", "18", "", "", "+");
  ASSERT_TRUE(read_sevenzip_members(listing(two, "7z"), 10, archive, error)) << error;
  EXPECT_EQ(archive.format, "7z");
  EXPECT_EQ(archive.list.members[0].size, UINT64_MAX);
  EXPECT_TRUE(archive.encrypted) << "one encrypted member";
  EXPECT_TRUE(archive.list.whole);
  EXPECT_FALSE(archive.faulted);
  ASSERT_TRUE(read_sevenzip_members(listing(rar5_entry("A", " -rw-r--r--", "")), 10, archive, error));
  EXPECT_FALSE(archive.list.whole) << "a file without a listed size";
  EXPECT_FALSE(archive.encrypted);
  std::string faulted = listing(rar5_entry("A", " -rw-r--r--"), "Rar", "ERRORS:\nUnexpected end of archive\n") +
                        "\nWarnings: 1\n\nErrors: 1\n";
  ASSERT_TRUE(read_sevenzip_members(faulted, 10, archive, error)) << error;
  EXPECT_TRUE(archive.faulted);
  EXPECT_EQ(archive.format, "Rar");
  ASSERT_TRUE(read_sevenzip_members(listing(""), 10, archive, error)) << "an archive without members";
  EXPECT_TRUE(archive.list.members.empty());
  std::string five;
  for (int i = 0; i < 5; ++i) five += rar5_entry("F" + std::to_string(i), " -rw-r--r--");
  ASSERT_TRUE(read_sevenzip_members(listing(five), 2, archive, error));
  EXPECT_EQ(archive.list.members.size(), 3u) << "one past the limit, so that the limit shows";
  EXPECT_EQ(archive.entries, 5u);
}

TEST(SevenzipMembers, ListingsThatCannotBeTrustedAreRefused) {
  const std::string sound = rar5_entry("GOOD.TXT", " -rw-r--r--");
  struct Case {
    const char* what;
    std::string text;
  };
  const Case cases[] = {
      {"no archive block", "Path = A\nSize = 1\n"},
      {"no type", HEAD + std::string("\n----------\n") + sound},
      {"no entries' start", HEAD + std::string("Rar5\n")},
      // A name "GOOD.TXT\nPath = ../EVIL.TXT" would start an entry of its own, lacking fields.
      {"a forged entry", listing(rar5_entry("GOOD.TXT\nPath = ../EVIL.TXT", " -rw-r--r--"))},
      {"a forged field", listing(rar5_entry("GOOD.TXT\nSize = 0", " -rw-r--r--"))},
      {"a forged break", listing(sound + rar5_entry("X\n\nPath = ../EVIL.TXT", " -rw-r--r--"))},
      {"a forged summary", listing(rar5_entry("X\n\nWarnings: 1\n", " -rw-r--r--") + sound)},
      {"a line that is no field", listing(rar5_entry("GOOD.TXT\n/../EVIL.TXT", " -rw-r--r--"))},
      {"a size that is no number", listing(rar5_entry("A", " -rw-r--r--", "12x"))},
      {"a size past 64 bits", listing(rar5_entry("A", " -rw-r--r--", "18446744073709551616"))},
      {"no encryption field", listing("Path = A\nSize = 1\nAttributes = A\n\n")},
      {"entries of different fields", listing(sound + "Path = B\nSize = 1\nAttributes = A\nEncrypted = -\n\n")},
  };
  for (const Case& c : cases) {
    ListedArchive archive;
    std::string error;
    EXPECT_FALSE(read_sevenzip_members(c.text, 10, archive, error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
  }
}
