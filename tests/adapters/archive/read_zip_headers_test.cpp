// The ZIP header reader on archives where its batched reads of the local headers and of
// the links' targets meet their edges: many small members in one read, members far apart,
// and a target or header that a read ends in.
#include <gtest/gtest.h>

#include "adapters/archive/archive_file.hpp"
#include "adapters/archive/header_reader.hpp"
#include "adapters/archive/read_zip_headers.hpp"
#include "tests/support/adapters_archives.hpp"
#include "tests/support/test_support.hpp"

using namespace adapters;

namespace {

HeaderResult read_headers(const std::string& path, MemberList& list) {
  ArchiveFile file;
  EXPECT_TRUE(open_archive_file(path, file));
  HeaderResult result = read_zip_headers(file, list, 100000);
  close_archive_file(file);
  return result;
}

// Links with targets of many lengths among plain members of sizes from a few bytes to
// far past one read.
std::vector<TestMember> mixed_members() {
  std::vector<TestMember> members;
  const size_t SIZES[] = {3, 900, 5000, 70000, 200000};
  for (size_t i = 0; i < 2500; ++i) {
    std::string target = "T" + std::to_string(i) + "/" + std::string(i % 300, 'x');
    if (i % 3 == 0) {
      members.push_back({"L" + std::to_string(i), target, true});
    } else {
      size_t size = i % 97 == 0 ? SIZES[(i / 97) % 5] : i % 50;
      members.push_back({"F" + std::to_string(i), std::string(size, static_cast<char>('a' + i % 26))});
    }
  }
  return members;
}

TEST(ZipHeaders, EveryLinksTargetIsReadWhereverItsReadEnds) {
  TempDir dir;
  std::vector<TestMember> members = mixed_members();
  write_file(dir.at("MIXED.ZIP"), zip_bytes(members));
  MemberList list;
  ASSERT_EQ(read_headers(dir.at("MIXED.ZIP"), list), HeaderResult::OK) << list.problem;
  ASSERT_EQ(list.members.size(), members.size());
  for (size_t i = 0; i < members.size(); ++i) {
    EXPECT_EQ(list.members[i].name, members[i].name);
    EXPECT_EQ(list.members[i].kind, members[i].link ? MemberKind::LINK : MemberKind::FILE) << members[i].name;
    EXPECT_EQ(list.members[i].link_target, members[i].link ? members[i].data : "") << members[i].name;
    EXPECT_EQ(list.members[i].size, members[i].data.size()) << members[i].name;
  }
}

// A fault in any member's local header or data length is found, in the middle of a read
// of many headers as at its ends.
TEST(ZipHeaders, ABrokenLocalHeaderIsFoundAnywhereInABatch) {
  TempDir dir;
  std::vector<TestMember> members = mixed_members();
  std::string good = zip_bytes(members);
  std::vector<size_t> locals;
  for (size_t at = good.find("PK\x03\x04"); at != std::string::npos; at = good.find("PK\x03\x04", at + 1)) locals.push_back(at);
  ASSERT_EQ(locals.size(), members.size());
  for (size_t which : {size_t{0}, size_t{1}, size_t{700}, size_t{1333}, members.size() - 1}) {
    std::string bad = good;
    bad[locals[which] + 3] = 0x05;  // not a local header
    write_file(dir.at("BAD.ZIP"), bad);
    MemberList list;
    EXPECT_EQ(read_headers(dir.at("BAD.ZIP"), list), HeaderResult::DAMAGED) << which;
    bad = good;
    bad[locals[which] + 28] = 1;  // an extra field the member's data length leaves no room for
    write_file(dir.at("BAD.ZIP"), bad);
    list = MemberList();
    EXPECT_EQ(read_headers(dir.at("BAD.ZIP"), list), HeaderResult::DAMAGED) << which;
  }
}

}  // namespace
