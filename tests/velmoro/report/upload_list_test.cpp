// UPLIST.BBS before and after: the long description from DESC.SDI, the new name after a
// conversion, the record search, damaged lists and the error exits.
#include <filesystem>

#include "common/config.hpp"
#include "platform/text_file.hpp"
#include "tests/support/bbs_fixture.hpp"
#include "tests/support/test_support.hpp"
#include "velmoro/board/sdi_description.hpp"
#include "velmoro/report/upload_list_rename.hpp"
#include "velmoro/report/upload_list_records.hpp"
#include "velmoro/report/upload_list_search.hpp"
#include "velmoro/state/run_state.hpp"

namespace fs = std::filesystem;
using namespace std::string_literals;

namespace {

struct Record {
  std::string name_field;   // a name shorter than the 13-byte field is padded with zeros
  std::string description;  // its length goes into the length byte
};

// The count, the unused byte and the records. Every other byte of a record differs from
// record to record, so that a write in the wrong place shows.
std::string upload_list(const std::vector<Record>& records, long count = -1) {
  if (count < 0) count = static_cast<long>(records.size());
  std::string bytes = {static_cast<char>(count & 0xFF), static_cast<char>(count >> 8), '\x7E'};
  for (size_t i = 0; i < records.size(); ++i) {
    std::string record(UPLOAD_LIST_RECORD_SIZE, static_cast<char>(0xA0 + i % 32));
    std::string name = records[i].name_field;
    if (name.size() < 13) name.resize(13, '\0');
    record.replace(0, name.size(), name);
    const std::string& text = records[i].description;
    record[DESCRIPTION_LENGTH_AT] = static_cast<char>(text.size());
    record.replace(DESCRIPTION_LENGTH_AT + 1, text.size(), text);
    bytes += record;
  }
  return bytes;
}

std::string patched(std::string bytes, long offset, const std::string& with) {
  return bytes.replace(offset, with.size(), with);
}

long description_at(long index) { return upload_record_offset(index) + DESCRIPTION_LENGTH_AT; }

std::string numbered(long index) {
  char name[16];
  std::snprintf(name, sizeof name, "F%04ld.ZIP", index);
  return name;
}

const char* const ADDED = "Added contents of DESC.SDI to file description.";
const char* const NOT_ADDED = "No DESC.SDI file was available for use.";

class UploadListTest : public BbsTest {
 public:
  void SetUp() override {
    BbsTest::SetUp();
    config.uplist_path = board("UPLIST.BBS");
    config.mail_reports = "y";
    fs::create_directories(board("WORK"));
    run_state.work_dir_owned = true;  // as create_work_dir leaves it
  }
  void write_list(const std::string& bytes) { write_file(board("UPLIST.BBS"), bytes); }
  std::string list() const { return read_file(board("UPLIST.BBS")); }
  void write_desc(const std::string& text) { write_file(board("WORK/DESC.SDI"), text); }
  std::string report() const { return read_file(board("velmoro.slm")); }
  long find(const std::string& name) {
    DosFile* file = file_open(config.uplist_path, "r+b");
    long index = find_upload_record(file, name);
    file_close(file);
    return index;
  }
  void expect_list_error() {
    EXPECT_EQ(row(1), "ERROR: Could not find or open UPLIST.BBS!");
    EXPECT_EQ(attr(1, 1), 12 | 0x80);
    EXPECT_EQ(row(2), "Path may be incorrect in VELSETUP!");
    EXPECT_EQ(attr(2, 1), 15);
    EXPECT_EQ(cursor_row(), 4);
    EXPECT_EQ(log_text(), "ERROR: Could not find or open UPLIST.BBS!\r\n");
  }
};

struct DescriptionCase {
  const char* what;
  std::vector<Record> records;
  long count;  // -1: as many as there are records
  std::string desc_sdi;
  const char* upload;
  long record;              // the record that gets the description; -1: none
  std::string description;  // what it gets
};

const std::string LINE_75 = std::string(60, 'd') + std::string(15, 'e');

const DescriptionCase DESCRIPTION_CASES[] = {
    {"shorter than the old one", {{"GAMES.ZIP", std::string(55, 'o')}}, -1,
     std::string(40, 'n') + "\r\nsecond line\r\n", "GAMES.ZIP", 0, std::string(40, 'n')},
    {"75-character line", {{"GAMES.ZIP", "old"}}, -1, LINE_75 + "\r\n", "GAMES.ZIP", 0,
     std::string(60, 'd')},
    {"75 characters without a line end", {{"GAMES.ZIP", "old"}}, -1, LINE_75, "GAMES.ZIP", 0,
     std::string(60, 'd')},
    {"empty first line", {{"GAMES.ZIP", "old"}}, -1, "\r\nsecond\r\n", "GAMES.ZIP", 0, ""},
    {"empty file", {{"GAMES.ZIP", "old"}}, -1, "", "GAMES.ZIP", 0, ""},
    {"line end of LF alone", {{"GAMES.ZIP", ""}}, -1, "Unix line\nmore", "GAMES.ZIP", 0,
     "Unix line"},
    {"binary bytes as they are", {{"GAMES.ZIP", "old"}}, -1, "\x01\x00\xFF\r\x7F"s + "abc",
     "GAMES.ZIP", 0, "\x01\x00\xFF\r\x7F"s + "abc"},
    {"Ctrl-Z ends the text", {{"GAMES.ZIP", "old"}}, -1, "abc\x1A" "def\r\n", "GAMES.ZIP", 0,
     "abc"},
    {"A.ZIP matches DATA.ZIP first", {{"DATA.ZIP", "data"}, {"A.ZIP", "a"}}, -1, "New\r\n",
     "A.ZIP", 0, "New"},
    {"names compared in upper case", {{"other.zip", ""}, {"games.zip", ""}}, -1, "New\r\n",
     "GAMES.ZIP", 1, "New"},
    {"a later record", {{"ONE.ZIP", ""}, {"TWO.ZIP", ""}, {"GAMES.ZIP", ""}}, -1, "New\r\n",
     "GAMES.ZIP", 2, "New"},
    {"count 0", {{"GAMES.ZIP", "old"}}, 0, "New\r\n", "GAMES.ZIP", -1, ""},
    {"count below the match", {{"ONE.ZIP", ""}, {"GAMES.ZIP", ""}}, 1, "New\r\n", "GAMES.ZIP",
     -1, ""},
    {"count beyond the file", {{"ONE.ZIP", ""}, {"GAMES.ZIP", ""}}, 500, "New\r\n",
     "GAMES.ZIP", 1, "New"},
    {"largest count, no match", {{"ONE.ZIP", ""}}, 65535, "New\r\n", "GAMES.ZIP", -1, ""},
    {"no record matches", {{"ONE.ZIP", ""}}, -1, "New\r\n", "GAMES.ZIP", -1, ""},
    {"a match that ends the name", {{"XYZGAMES.ZIP", ""}}, -1, "New\r\n", "GAMES.ZIP", 0,
     "New"},
    {"a match inside a mixed-case name", {{"myGames.zip", ""}}, -1, "New\r\n", "GAMES.ZIP", 0,
     "New"},
    {"the case bit alone is no match", {{"`AMES.ZIP", ""}}, -1, "New\r\n", "@AMES.ZIP", -1,
     ""},
    {"twelve characters without a zero", {{"ABCDEFGH.ZIP", ""}}, -1, "New\r\n", "ABCDEFGH.ZIP",
     0, "New"},
    {"the 13th byte is no part of the name", {{"ABCDEFGH.ZIPX", ""}}, -1, "New\r\n", "H.ZIPX",
     -1, ""},
    {"the name ends at its first zero", {{"AB\0CD.ZIP"s, ""}}, -1, "New\r\n", "CD.ZIP", -1, ""},
};

}  // namespace

TEST_F(UploadListTest, TheFirstLineOfDescSdiBecomesTheDescription) {
  for (const DescriptionCase& c : DESCRIPTION_CASES) {
    std::string before = upload_list(c.records, c.count);
    write_list(before);
    write_desc(c.desc_sdi);
    fs::remove(board("velmoro.slm"));
    EXPECT_EQ(exit_code_of([&] { take_long_description(c.upload); }), -1) << c.what;
    std::string want = before;
    if (c.record >= 0) {
      want = patched(before, description_at(c.record),
                     static_cast<char>(c.description.size()) + c.description);
    }
    EXPECT_EQ(list(), want) << c.what;
    EXPECT_NE(report().find(c.record >= 0 ? ADDED : NOT_ADDED), std::string::npos) << c.what;
  }
}

TEST_F(UploadListTest, WithoutDescSdiNothingIsReadWrittenOrReported) {
  std::string before = upload_list({{"GAMES.ZIP", "old"}});
  write_list(before);
  fs::create_directories(board("WORK/desc.sdi"));  // a directory is no DESC.SDI
  take_long_description("GAMES.ZIP");
  EXPECT_EQ(list(), before);
  EXPECT_FALSE(host_exists(board("velmoro.slm")));
  fs::remove(board("UPLIST.BBS"));
  EXPECT_EQ(exit_code_of([] { take_long_description("GAMES.ZIP"); }), -1)
      << "the list is not even opened";
  EXPECT_EQ(log_text(), "");
}

TEST_F(UploadListTest, ALowerCaseDescSdiCountsAndNoReportWithoutMail) {
  std::string before = upload_list({{"GAMES.ZIP", "old"}});
  write_list(before);
  write_file(board("WORK/desc.sdi"), "Lower\r\n");
  config.mail_reports = "n";
  take_long_description("GAMES.ZIP");
  EXPECT_EQ(list(), patched(before, description_at(0), "\x05Lower"));
  EXPECT_FALSE(host_exists(board("velmoro.slm")));
}

TEST_F(UploadListTest, ANewNameReplacesTheOldInItsField) {
  struct Case {
    const char* what;
    std::vector<Record> records;
    long count;
    const char* old_name;
    const char* new_name;
    long record;        // -1: nothing written
    std::string bytes;  // written at the record's name
  };
  const Case cases[] = {
      {"the extension changes", {{"GAMES.ARJ", "A game"}}, -1, "GAMES.ARJ", "GAMES.ZIP", 0,
       "GAMES.ZIP\0"s},
      {"a shorter name ends with a zero", {{"DATA.ARJ", ""}, {"A.ARJ", ""}}, -1, "A.ARJ",
       "A.ZIP", 0, "A.ZIP\0"s},
      {"a longer name ends with a zero", {{"README\0XYZWV"s, ""}}, -1, "README", "README.ZIP",
       0, "README.ZIP\0"s},
      {"twelve characters fill the text", {{"ABCDEFGH.ARJQ", ""}}, -1, "ABCDEFGH.ARJ",
       "ABCDEFGH.ZIP", 0, "ABCDEFGH.ZIP"},
      {"a name over twelve is cut", {{"ABCDEFGH.ARJQ", ""}}, -1, "ABCDEFGH.ARJ",
       "ABCDEFGHI.ZIP", 0, "ABCDEFGHI.ZI"},
      {"names compared in upper case", {{"games.arj", ""}}, -1, "GAMES.ARJ", "GAMES.ZIP", 0,
       "GAMES.ZIP\0"s},
      {"count 0", {{"GAMES.ARJ", ""}}, 0, "GAMES.ARJ", "GAMES.ZIP", -1, ""},
      {"no record matches", {{"OTHER.ARJ", ""}}, -1, "GAMES.ARJ", "GAMES.ZIP", -1, ""},
  };
  for (const Case& c : cases) {
    std::string before = upload_list(c.records, c.count);
    write_list(before);
    EXPECT_EQ(exit_code_of([&] { rename_in_upload_list(c.old_name, c.new_name); }), -1);
    std::string want = c.record >= 0 ? patched(before, upload_record_offset(c.record), c.bytes)
                                     : before;
    EXPECT_EQ(list(), want) << c.what;
  }
}

TEST_F(UploadListTest, TheSearchReadsOnAcrossItsBlocks) {
  std::vector<Record> records;
  for (long i = 0; i < 1100; ++i) records.push_back({numbered(i), ""});
  write_list(upload_list(records));
  // 511 and 1023 are cut by the ends of the first two blocks.
  for (long index : {0L, 510L, 511L, 512L, 1023L, 1024L, 1099L}) {
    EXPECT_EQ(find(numbered(index)), index);
  }
  EXPECT_EQ(find("F1100.ZIP"), -1);
  write_list(upload_list(records, 1000));
  EXPECT_EQ(find(numbered(999)), 999);
  EXPECT_EQ(find(numbered(1000)), -1) << "beyond the count";
  write_list(upload_list(records).substr(0, upload_record_offset(1099) + 175));
  EXPECT_EQ(find(numbered(1098)), 1098);
  EXPECT_EQ(find(numbered(1099)), -1) << "a record cut short";
}

TEST_F(UploadListTest, ShortOrDamagedListsAreLeftAsTheyAre) {
  std::string games = upload_list({{"GAMES.ZIP", "old"}});
  std::string two = upload_list({{"ONE.ZIP", ""}, {"GAMES.ZIP", ""}}, 3);
  const std::string lists[] = {
      "",
      "\x01",
      "\x01\x00"s,
      "\x01\x00\x7E"s,
      games.substr(0, 3 + 13),
      games.substr(0, games.size() - 1),
      two.substr(0, two.size() - 100),
      "\xFF\xFF\x7E" "GAMES.ZIP",
  };
  write_desc("New\r\n");
  for (const std::string& before : lists) {
    write_list(before);
    EXPECT_EQ(exit_code_of([] { take_long_description("GAMES.ZIP"); }), -1) << before.size();
    EXPECT_EQ(exit_code_of([] { rename_in_upload_list("GAMES.ZIP", "G.ARJ"); }), -1);
    EXPECT_EQ(list(), before) << before.size();
  }
  EXPECT_EQ(report().find(ADDED), std::string::npos);
}

TEST_F(UploadListTest, AMissingListEndsTheRun) {
  write_desc("New\r\n");
  EXPECT_EQ(exit_code_of([] { take_long_description("GAMES.ZIP"); }), 1);
  expect_list_error();
  EXPECT_FALSE(host_exists(board("WORK"))) << "the error exit removes the work directory";
}

TEST_F(UploadListTest, AListThatCannotBeOpenedEndsARenaming) {
  for (bool directory : {false, true}) {
    fs::remove_all(board("UPLIST.BBS"));
    fs::remove(board("velmoro.log"));
    if (directory) fs::create_directories(board("UPLIST.BBS"));
    EXPECT_EQ(exit_code_of([] { rename_in_upload_list("GAMES.ARJ", "GAMES.ZIP"); }), 1);
    expect_list_error();
  }
}

TEST_F(UploadListTest, ADescSdiThatCannotBeOpenedEndsTheRun) {
  write_list(upload_list({{"GAMES.ZIP", ""}}));
  write_desc("New\r\n");
  fs::permissions(board("WORK/DESC.SDI"), fs::perms::none);
  if (DosFile* file = file_open(board("WORK/DESC.SDI"), "rt")) {
    file_close(file);
    GTEST_SKIP() << "permissions do not bind this user";
  }
  EXPECT_EQ(exit_code_of([] { take_long_description("GAMES.ZIP"); }), 1);
  EXPECT_EQ(row(1), "ERROR: Could not open DESC.SDI!");
  EXPECT_EQ(row(2), "Internal error!");
  EXPECT_EQ(cursor_row(), 4);
  EXPECT_EQ(log_text(), "ERROR: Could not open DESC.SDI!\r\n");
}

TEST_F(UploadListTest, AConvertedUploadKeepsTheDescriptionTakenBeforeUnderItsNewName) {
  settings().conversion_letter = "C";
  settings().use_desc_sdi = "Y";
  write_config();
  install_fake_tool(board("tools"), "arj.exe");
  script_fake_tool_files(dir_.path(), "arj.exe", {{"DESC.SDI", "Arcade classic"}});
  script_fake_tool_makes(dir_.path(), "pkzip.exe", 2);
  add_upload("GAMES.ARJ");
  std::string before = upload_list({{"OTHER.ZIP", "other"}, {"GAMES.ARJ", std::string(50, 'o')}});
  write_file(board("uplist.bbs"), before);
  fs::remove_all(board("WORK"));
  EXPECT_EQ(run_velmoro({"C", uploads_dir()}), 0);
  std::string want = patched(before, upload_record_offset(1), "GAMES.ZIP\0"s);
  want = patched(want, description_at(1), "\x0E" "Arcade classic");
  EXPECT_EQ(read_file(board("uplist.bbs")), want);
}
