// PKUNZIP on ZIP archives laid out as real writers lay them out beyond the plain case:
// bytes between members, Unicode paths, ZIP64 records, volumes of split archives and
// names no flat unpack writes. Each archive is made from bytes here; where the adapters
// pass one, the independent readers read it whole, and every refusal leaves the board's
// files as they were.
#include <gtest/gtest.h>

#include "common/check_status.hpp"

#include "tests/support/adapters_support.hpp"
#include "tests/support/test_support.hpp"
#include "tests/support/zip_layout.hpp"
#include "tests/support/zip_readers.hpp"

namespace {

const std::string UNZIP = "/usr/bin/unzip";

using Files = std::vector<std::pair<std::string, std::string>>;

const std::string TEXT = "some text that is long enough to deflate\r\n";
const std::string BEE = "bee\r\n";

LaidArchive two_members(const std::string& gap, uint16_t method = 0) {
  return {.entries = {{.name = "A.TXT", .data = TEXT, .method = method, .gap = gap}, {.name = "B.TXT", .data = BEE}}};
}

LaidArchive wide_members() {
  return {.entries = {{.name = "A.TXT", .data = TEXT, .method = 8, .zip64 = true},
                      {.name = "B.TXT", .data = BEE, .zip64 = true}},
          .zip64_end = true};
}

// Runs PKUNZIP's test and unpack on the archive beside a board file; expects both to fail
// as damaged with the message, nothing unpacked and the board's files untouched.
void expect_refused(const std::string& bytes, const std::string& message) {
  TempDir dir;
  write_file(dir.at("A.ZIP"), bytes);
  write_file(dir.at("FILES.BBS"), "A.ZIP  an upload\r\n");
  std::vector<std::string> before = file_states(dir.path());
  PkunzipJudgement judgement = judge_with_pkunzip(dir.at("A.ZIP"));
  EXPECT_EQ(judgement.test, 3) << judgement.err;
  EXPECT_EQ(judgement.unpack, 3) << judgement.err;
  EXPECT_NE(judgement.err.find(message), std::string::npos) << judgement.err;
  EXPECT_EQ(judgement.files, Files{});
  EXPECT_EQ(file_states(dir.path()), before);
}

// Honest headers over a limit: neither test nor unpack judges the archive (120), nothing
// is unpacked and the directory is unchanged.
void expect_not_checked(const std::string& bytes, const std::string& message) {
  TempDir dir;
  write_file(dir.at("A.ZIP"), bytes);
  std::vector<std::string> before = file_states(dir.path());
  PkunzipJudgement judgement = judge_with_pkunzip(dir.at("A.ZIP"));
  EXPECT_EQ(judgement.test, CHECK_NOT_MADE) << judgement.err;
  EXPECT_EQ(judgement.unpack, CHECK_NOT_MADE) << judgement.err;
  EXPECT_NE(judgement.err.find(message), std::string::npos) << judgement.err;
  EXPECT_EQ(judgement.files, Files{});
  EXPECT_EQ(file_states(dir.path()), before);
}

}  // namespace

TEST(ZipLayouts, ArchivesEveryIndependentReaderReadsAreTestedAndUnpackedWhole) {
  SKIP_UNLESS_INSTALLED(UNZIP);
  LaidArchive wide_with_gap = wide_members();
  wide_with_gap.entries[0].gap = "JUNK!!";
  LaidArchive wide_unmarked = wide_members();
  wide_unmarked.end_entries = 2;  // the count fits, and agrees with the ZIP64 record
  struct Case {
    const char* what;
    LaidArchive archive;
  } cases[] = {
      {"six bytes of junk between two members", two_members("JUNK!!")},
      {"a deflated member followed by junk", two_members("JUNK!!", 8)},
      {"100 zero bytes between two members", two_members(std::string(100, '\0'))},
      {"one stray byte before the central directory",
       {.entries = {{.name = "A.TXT", .data = TEXT}, {.name = "B.TXT", .data = BEE, .gap = "\x1A"}}}},
      {"ZIP64 sizes, offsets and end record", wide_members()},
      {"ZIP64 with junk between members", wide_with_gap},
      {"a ZIP64 end record behind an end record whose count fits", wide_unmarked},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    write_file(dir.at("A.ZIP"), zip_layout_bytes(c.archive));
    PkunzipJudgement judgement = judge_with_pkunzip(dir.at("A.ZIP"));
    EXPECT_EQ(judgement.test, 0) << judgement.err;
    EXPECT_EQ(judgement.unpack, 0) << judgement.err;
    EXPECT_EQ(judgement.files, (Files{{"A.TXT", TEXT}, {"B.TXT", BEE}}));
    expect_independent_zip_readers(dir.at("A.ZIP"), true);
  }
}

// Stored under a plain name, a member whose Unicode path holds the stored name's check sum
// is written under that path; with another check sum the path is ignored. Either way it
// arrives under the name unzip itself gives it, whatever the locale makes of the path.
TEST(ZipLayouts, AMemberWithAUnicodePathArrivesUnderUnzipsName) {
  SKIP_UNLESS_INSTALLED(UNZIP);
  const std::string euro = "\xE2\x82\xAC" "15.txt";
  struct Case {
    const char* what;
    std::string extra;
    bool path_taken;
  } cases[] = {
      {"the check sum holds", unicode_path_extra("_15.txt", euro), true},
      {"another check sum", unicode_path_extra("_15.txt", euro, 1), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    write_file(dir.at("A.ZIP"), zip_layout_bytes(
                                    {.entries = {{.name = "_15.txt", .data = "euro\r\n", .extra = c.extra}, {.name = "B.TXT", .data = BEE}}}));
    write_file(dir.at("BY_UNZIP/.keep"), "");
    ASSERT_EQ(run_program(UNZIP, {"-j", "-qq", dir.at("A.ZIP"), "-d", dir.at("BY_UNZIP")}).code, 0);
    Files by_unzip;
    for (const auto& file : files_in(dir.at("BY_UNZIP"))) {
      if (file.first != ".keep") by_unzip.push_back(file);
    }
    ASSERT_EQ(by_unzip.size(), 2u);
    EXPECT_EQ(by_unzip[0], (std::pair<std::string, std::string>{"B.TXT", BEE}));
    EXPECT_EQ(by_unzip[1].first == "_15.txt", !c.path_taken);
    PkunzipJudgement judgement = judge_with_pkunzip(dir.at("A.ZIP"));
    EXPECT_EQ(judgement.test, 0) << judgement.err;
    EXPECT_EQ(judgement.unpack, 0) << judgement.err;
    EXPECT_EQ(judgement.files, by_unzip);
    expect_independent_zip_readers(dir.at("A.ZIP"), true);
  }
}

// The Unicode path is the name unzip writes, so it is the name held to the rules: one
// that climbs out fails, though the stored name is harmless.
TEST(ZipLayouts, AUnicodePathThatLeavesTheTargetFails) {
  SKIP_UNLESS_INSTALLED(UNZIP);
  std::string extra = unicode_path_extra("EVIL.TXT", "../../EVIL.TXT");
  expect_refused(zip_layout_bytes({.entries = {{.name = "EVIL.TXT", .data = "evil\r\n", .extra = extra}}}), "would leave the target directory");
}

// A volume of an archive split over several holds part of it: unzip may test the members
// it holds as sound, but the upload is incomplete.
TEST(ZipLayouts, OneVolumeOfASplitArchiveIsRefusedAsIncomplete) {
  SKIP_UNLESS_INSTALLED(UNZIP);
  LaidArchive last_volume = two_members("");
  last_volume.end_disk = 1;
  LaidArchive member_on_other_volume = two_members("");
  member_on_other_volume.entries[1].disk = 1;
  LaidArchive signed_volume = two_members("");
  signed_volume.lead = "PK\x07\x08";
  LaidArchive wide_volume = wide_members();
  wide_volume.locator_disks = 2;
  const std::pair<const char*, LaidArchive> cases[] = {
      {"the end record on the second volume", last_volume},
      {"a member starting on another volume", member_on_other_volume},
      {"the split signature ahead of the first member", signed_volume},
      {"a ZIP64 locator counting two volumes", wide_volume},
  };
  for (const auto& [what, archive] : cases) {
    SCOPED_TRACE(what);
    expect_refused(zip_layout_bytes(archive), "one volume of an archive split over several: the upload is incomplete");
  }
}

// Sizes in the ZIP64 fields are held to the same limits and checks as any others: honest
// sizes over a limit leave the archive unchecked, lying ones fail it.
TEST(ZipLayouts, ZIP64FieldsKeepEveryLimit) {
  SKIP_UNLESS_INSTALLED(UNZIP);
  LaidArchive huge = wide_members();
  huge.entries[1].declared_size = 1ULL << 50;  // more than any disk's free space
  LaidArchive many = wide_members();
  many.wide_entries = 5000;
  LaidArchive bomb = wide_members();
  bomb.entries[0].declared_size = 3;
  LaidArchive disagreeing = wide_members();
  disagreeing.end_entries = 1;
  std::string unmarked = zip_layout_bytes(wide_members());
  size_t central_zip64 = unmarked.find(std::string("\x01\x00\x18\x00", 4));
  ASSERT_NE(central_zip64, std::string::npos);
  unmarked[central_zip64] = '\x09';  // the central ZIP64 extra field under another id
  expect_not_checked(zip_layout_bytes(huge), "the members declare 1,125,899,906,842,6");
  expect_not_checked(zip_layout_bytes(many), "the archive declares more than 4,096 members");
  const std::pair<std::string, const char*> cases[] = {
      {zip_layout_bytes(bomb), "member A.TXT: its data inflates past the 3 bytes its headers declare"},
      {zip_layout_bytes(disagreeing), "the ZIP64 end record disagrees with the end record"},
      {unmarked, "member A.TXT: its ZIP64 sizes are missing"},
  };
  for (const auto& [bytes, message] : cases) {
    SCOPED_TRACE(message);
    expect_refused(bytes, message);
  }
}

// unzip tests such names as sound (or only warns), then writes the member under another name or not at
// all: the test refuses them as the unpack does, so no setting changes the verdict.
TEST(ZipLayouts, FileNamesNoFlatUnpackWritesFailTheTestAsTheUnpack) {
  SKIP_UNLESS_INSTALLED(UNZIP);
  const std::pair<std::string, const char*> cases[] = {
      {"A\x01" "B.TXT", "holds a control character"},
      {"A\x7F" "B.TXT", "holds a control character"},
      {std::string("A\0B.TXT", 7), "holds a control character"},
      {"DIR/\x1B[2J.TXT", "holds a control character"},
      {"", "a member has no name"},
  };
  for (const auto& [name, message] : cases) {
    SCOPED_TRACE(message);
    std::string bytes = zip_layout_bytes({.entries = {{.name = name, .data = "x\r\n"}, {.name = "B.TXT", .data = BEE}}});
    TempDir dir;
    write_file(dir.at("A.ZIP"), bytes);
    EXPECT_LE(run_program(UNZIP, {"-tqq", dir.at("A.ZIP")}).code, 1);
    expect_refused(bytes, message);
  }
}
