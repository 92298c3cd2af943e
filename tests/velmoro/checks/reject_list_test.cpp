// REJECT.DAT and the member-date test: matching, the list's end, the deletion whatever
// failed_action says, the table cells in both display modes, the error exits.
#include "velmoro/checks/reject_list.hpp"

#include <chrono>
#include <ctime>
#include <filesystem>

#include "common/config.hpp"
#include "platform/screen.hpp"
#include "tests/support/checks_fixture.hpp"
#include "tests/support/test_support.hpp"
#include "velmoro/checks/member_dates.hpp"
#include "velmoro/state/run_state.hpp"

namespace fs = std::filesystem;

namespace {

struct ListCase {
  const char* list;
  const char* name;
  bool rejected;
};

const ListCase LIST_CASES[] = {
    {"END\r\n", "SETUP.EXE", false},
    {"EXE\r\nEND\r\n", "SETUP.EXE", true},
    {"EXE\r\nEND\r\n", "EXECUTE.ZIP", true},
    {".GIF\r\nEND\r\n", "SUNSET.GIF", true},
    {"ZIP\r\nEND\r\n", "GAME.ZIP", true},
    {"SETUP.EXE\r\nEND\r\n", "SETUP.ZIP", false},
    {"setup.exe\r\nEND\r\n", "SETUP.EXE", true},
    {"Q\r\nEND\r\n", "QUAKE.ARJ", true},
    {"END\r\nZIP\r\n", "GAME.ZIP", false},
    {"end\r\nZIP\r\n", "GAME.ZIP", false},
    {"eNd\r\nZIP\r\n", "GAME.ZIP", false},
    {"ENDING\r\nZIP\r\nEND\r\n", "GAME.ZIP", true},
    {"*.ZIP\r\nG?ME.ZIP\r\nEND\r\n", "GAME.ZIP", false},
    {"\r\n\r\n   \r\nARJ  TXT\tZIP\r\nEND\r\n", "GAME.ZIP", true},
    {"ARJ\nZIP\nEND\n", "GAME.ZIP", true},
    // Without END the list ends with the file.
    {"ARJ\r\nZIP", "GAME.ZIP", true},
    {"ARJ\r\nLZH\r\n", "GAME.ZIP", false},
    {"", "GAME.ZIP", false},
    // Entries over 15 characters are skipped whole: never cut, never split into words.
    {"XXXXXXXXXXXXXXX.ZIP\r\nEND\r\n", "GAME.ZIP", false},
    {"XXXXXXXXXXXXXXXXEND\r\nZIP\r\nEND\r\n", "GAME.ZIP", true},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMNOPQRSTUVWXYZ\r\nGAME\r\n", "GAME.ZIP", true},
};

}  // namespace

using RejectListTest = CheckTest;

TEST_F(RejectListTest, EntriesMatchAnywhereInTheNameUntilEnd) {
  settings().failed_action = "B";
  start();
  for (const ListCase& c : LIST_CASES) {
    write_file(board("reject.dat"), c.list);
    add_upload(c.name);
    next_file(c.name);
    int before = run_state.status_row;
    EXPECT_EQ(check_reject_list(c.name), c.rejected ? 1 : 0) << c.list << " / " << c.name;
    EXPECT_EQ(host_exists(upload(c.name)), !c.rejected) << c.list;
    EXPECT_EQ(run_state.status_row, before + (c.rejected ? 1 : 0)) << c.list;
    fs::remove(upload(c.name));
  }
  EXPECT_EQ(list_dir(board("FAILED")), std::vector<std::string>{})
      << "a rejected upload is deleted, never moved";
}

TEST_F(RejectListTest, ARejectionSetsTheResultsAndReportsInBothModes) {
  settings().mail_reports = "Y";
  for (char mode : {'C', 'N'}) {
    screen_reset();
    run_state = RunState{};
    fs::remove(board("velmoro.slm"));
    start(mode);
    write_file(board("reject.dat"), "EXE\r\nEND\r\n");
    add_upload("SETUP.EXE");
    next_file("SETUP.EXE");
    EXPECT_EQ(check_reject_list("SETUP.EXE"), 1);
    EXPECT_EQ(run_state.integrity_result, RESULT_REJECTED);
    EXPECT_EQ(run_state.virus_result, RESULT_SKIPPED);
    EXPECT_EQ(run_state.conversion_result, RESULT_SKIPPED);
    EXPECT_EQ(run_state.final_result, RESULT_FAILED);
    EXPECT_EQ(run_state.forced_delete, 1);
    EXPECT_EQ(report(), report_line(R"(\lrFile was specified in REJECT.DAT\no)"));
    if (mode == 'C') {
      EXPECT_EQ(row(6), "SETUP.EXE    FILE NOT WANTED" + std::string(39, ' ') + "FAILED");
      EXPECT_EQ(attr(6, 14), 10);
      EXPECT_EQ(attr(6, 68), 12);
      EXPECT_EQ(run_state.status_row, 7);
      EXPECT_EQ(cursor_row(), 7);
      EXPECT_EQ(status_text(), "Unwanted file checking done.");
    } else {
      EXPECT_EQ(cells_from(6, 14), "") << "plain mode writes no cells";
      EXPECT_EQ(run_state.status_row, 6);
      EXPECT_EQ(status_text(), "");
    }
  }
}

TEST_F(RejectListTest, AnUploadNotListedLeavesResultsAndReportAlone) {
  settings().mail_reports = "Y";
  start();
  add_upload("GAME.ZIP");
  next_file("GAME.ZIP");
  write_file(board("reject.dat"), "EXE\r\nEND\r\n");
  EXPECT_EQ(check_reject_list("GAME.ZIP"), 0);
  EXPECT_EQ(run_state.final_result, 0);
  EXPECT_EQ(run_state.forced_delete, 0);
  EXPECT_FALSE(host_exists(board("velmoro.slm")));
  EXPECT_EQ(cells_from(6, 10), "");
  EXPECT_EQ(status_text(), "Unwanted file checking done.");
}

TEST_F(RejectListTest, ARejectedUploadIsLoggedAndTheNextFileGoesOn) {
  add_upload("BAD.EXE");
  add_upload("GOOD.ZIP");
  write_file(board("reject.dat"), "EXE\r\nEND\r\n");
  settings().failed_action = "B";
  write_config();
  EXPECT_EQ(run_velmoro({"C", uploads_dir()}), 0);
  EXPECT_EQ(list_dir(uploads_dir()), std::vector<std::string>{"GOOD.ZIP"});
  EXPECT_EQ(list_dir(board("FAILED")), std::vector<std::string>{});
  EXPECT_EQ(row(6).substr(0, 8), "GOOD.ZIP");
  EXPECT_EQ(row(7), "BAD.EXE      FILE NOT WANTED" + std::string(39, ' ') + "FAILED");
  EXPECT_NE(log_text().find("uploaded the file BAD.EXE\r\n   Integrity-FAIL     "
                            "Virus test-SKIPPED  Conversion-SKIPPED  Final-DELETED\r\n"),
            std::string::npos)
      << log_text();
}

// The empty run's pseudo-entry names no file: a list entry inside "NO_FILES" must not send
// the run into the error exit for a file it cannot delete.
TEST_F(RejectListTest, TheEmptyRunsPseudoEntryIsNeverRejected) {
  for (const char* list : {"FILES\r\nEND\r\n", "_\r\n", "NO_FILES\r\nEND\r\n"}) {
    screen_reset();
    run_state = RunState{};
    write_file(board("reject.dat"), list);
    EXPECT_EQ(run_velmoro({"C", uploads_dir()}), 0) << list;
    EXPECT_EQ(row(6), "NO_FILES" + std::string(59, ' ') + "SKIPPED") << list;
    EXPECT_FALSE(host_exists(board("velmoro.log"))) << list;
  }
  // The list is still read for the pseudo-entry, so it must be there.
  fs::remove(board("reject.dat"));
  EXPECT_EQ(run_velmoro({"C", uploads_dir()}), 1);
  EXPECT_EQ(row(1), "ERROR: Could not find REJECT.DAT!");
}

TEST_F(RejectListTest, AnUploadReallyNamedNoFilesIsRejected) {
  add_upload("NO_FILES");
  write_file(board("reject.dat"), "FILES\r\nEND\r\n");
  EXPECT_EQ(run_velmoro({"C", uploads_dir()}), 0);
  EXPECT_FALSE(host_exists(upload("NO_FILES")));
  EXPECT_EQ(row(6).substr(13, 15), "FILE NOT WANTED");
}

namespace {

// A member's modification time at noon in the middle of a year, local time.
void set_year(const std::string& path, int year) {
  std::tm when = {};
  when.tm_year = year - 1900;
  when.tm_mon = 5;
  when.tm_mday = 15;
  when.tm_hour = 12;
  when.tm_isdst = -1;
  auto system_time = std::chrono::system_clock::from_time_t(std::mktime(&when));
  fs::last_write_time(path, std::chrono::file_clock::from_sys(system_time));
}

struct DateCase {
  const char* what;
  int count;
  int year;
  std::vector<int> members;          // years of the work directory's own files
  std::vector<int> nested_members;   // years of files in a subdirectory
  bool rejected;
};

const DateCase DATE_CASES[] = {
    {"two old files against 2", 2, 1990, {1989, 1985, 1995}, {}, false},
    {"three old files against 2", 2, 1990, {1989, 1985, 1981}, {}, true},
    {"the year itself is not old", 2, 1990, {1990, 1990, 1990, 1989}, {}, false},
    {"an empty work directory", 2, 1990, {}, {}, false},
    {"old members in a subdirectory", 2, 1990, {1989}, {1981, 1982, 1983}, false},
    {"only a subdirectory", 1, 1990, {}, {1981, 1982}, false},
    {"one allowed", 1, 2000, {1999, 2005, 1998}, {}, true},
    {"all new", 1, 2000, {2001, 2002, 2003}, {}, false},
};

}  // namespace

using DateTestTest = CheckTest;

TEST_F(DateTestTest, DosDateYears) {
  EXPECT_EQ(dos_date_year(0), 1980);
  EXPECT_EQ(dos_date_year((10 << 9) | (6 << 5) | 15), 1990);
  EXPECT_EQ(dos_date_year(0xFFFF), 2107);
}

TEST_F(DateTestTest, MoreOldMembersThanTheCountFailTheUpload) {
  for (const DateCase& c : DATE_CASES) {
    settings().date_test_count = c.count;
    settings().date_test_year = c.year;
    run_state = RunState{};
    start();
    add_upload("GAME.ZIP");
    next_file("GAME.ZIP");
    for (size_t i = 0; i < c.members.size(); ++i) {
      std::string member = work("FILE" + std::to_string(i) + ".TXT");
      write_file(member, "x");
      set_year(member, c.members[i]);
    }
    for (size_t i = 0; i < c.nested_members.size(); ++i) {
      std::string member = work("SUB/OLD" + std::to_string(i) + ".TXT");
      write_file(member, "x");
      set_year(member, c.nested_members[i]);
    }
    EXPECT_EQ(test_file_dates("GAME.ZIP"), c.rejected ? 1 : 0) << c.what;
    EXPECT_EQ(host_exists(upload("GAME.ZIP")), !c.rejected) << c.what;
    EXPECT_EQ(run_state.final_result, c.rejected ? RESULT_FAILED : 0) << c.what;
    fs::remove_all(board("WORK"));
    fs::remove(upload("GAME.ZIP"));
  }
}

TEST_F(DateTestTest, ARejectionSetsTheResultsAndReportsInBothModes) {
  settings().date_test_count = 1;
  settings().date_test_year = 1990;
  settings().mail_reports = "Y";
  settings().failed_action = "B";
  for (char mode : {'C', 'N'}) {
    screen_reset();
    run_state = RunState{};
    fs::remove(board("velmoro.slm"));
    start(mode);
    add_upload("OLD.ARJ");
    next_file("OLD.ARJ");
    for (const char* name : {"A.TXT", "B.TXT"}) {
      write_file(work(name), "x");
      set_year(work(name), 1985);
    }
    EXPECT_EQ(test_file_dates("OLD.ARJ"), 1);
    EXPECT_FALSE(host_exists(upload("OLD.ARJ")));
    EXPECT_EQ(list_dir(board("FAILED")), std::vector<std::string>{});
    EXPECT_EQ(run_state.integrity_result, RESULT_REJECTED);
    EXPECT_EQ(run_state.virus_result, RESULT_SKIPPED);
    EXPECT_EQ(run_state.conversion_result, RESULT_SKIPPED);
    EXPECT_EQ(run_state.forced_delete, 1);
    EXPECT_EQ(report(), report_line(R"(\lrDate testing failed - Files too old.\no)"));
    if (mode == 'C') {
      EXPECT_EQ(row(6), "OLD.ARJ      DATE TEST FAILED - FILES TOO OLD" + std::string(22, ' ') +
                            "FAILED");
      EXPECT_EQ(attr(6, 14), 10);
      EXPECT_EQ(attr(6, 68), 12);
      EXPECT_EQ(run_state.status_row, 7);
      EXPECT_EQ(cursor_row(), 7);
      EXPECT_EQ(status_text(), "Date checking done.");
    } else {
      EXPECT_EQ(cells_from(6, 14), "");
      EXPECT_EQ(run_state.status_row, 6);
      EXPECT_EQ(status_text(), "");
    }
  }
}

// In a run the date test follows the extraction; members that ARJ put into a subdirectory
// are not counted.
TEST_F(DateTestTest, RunsOnWhatTheExtractionLeft) {
  settings().date_test_count = 2;
  settings().date_test_year = 2100;  // every member made now is old
  settings().failed_action = "B";
  write_config();
  add_upload("OLD.ARJ");
  script_fake_tool_files(dir_.path(), "arj.exe", {{"A.TXT", "a"}, {"B.TXT", "b"}, {"C.TXT", "c"}});
  EXPECT_EQ(run_velmoro({"C", uploads_dir()}), 0);
  EXPECT_EQ(calls_of("arj.exe").size(), 1u);
  EXPECT_EQ(row(6), "OLD.ARJ      DATE TEST FAILED - FILES TOO OLD" + std::string(22, ' ') +
                        "FAILED");
  EXPECT_EQ(list_dir(uploads_dir()), std::vector<std::string>{});
  EXPECT_EQ(list_dir(board("FAILED")), std::vector<std::string>{});
  EXPECT_NE(log_text().find("OLD.ARJ\r\n   Integrity-FAIL     Virus test-SKIPPED  "
                            "Conversion-SKIPPED  Final-DELETED\r\n"),
            std::string::npos)
      << log_text();

  screen_reset();
  run_state = RunState{};
  add_upload("OLD.ARJ");
  script_fake_tool_files(dir_.path(), "arj.exe",
                         {{"A.TXT", "a"}, {"B.TXT", "b"}, {"SUB/C.TXT", "c"}, {"SUB/D.TXT", "d"}});
  EXPECT_EQ(run_velmoro({"C", uploads_dir()}), 0);
  EXPECT_EQ(row(6).substr(0, 18), "OLD.ARJ         OK");
  EXPECT_EQ(list_dir(uploads_dir()), std::vector<std::string>{"OLD.ARJ"});
}

namespace {

struct CheckError {
  const char* what;
  std::function<void(CheckTest&)> call;
  int cursor;
};

void make_read_only(const std::string& path) {
  fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
}

const CheckError CHECK_ERRORS[] = {
    {"ERROR: Could not find REJECT.DAT!",
     [](CheckTest& t) {
       fs::remove(t.board("reject.dat"));
       check_reject_list("GAME.ZIP");
     },
     8},
    {"ERROR: Could not delete rejected file!",
     [](CheckTest& t) {
       write_file(t.board("reject.dat"), "ZIP\r\nEND\r\n");
       make_read_only(t.upload("GAME.ZIP"));
       check_reject_list("GAME.ZIP");
     },
     4},
    {"ERROR: Could not delete rejected file!",
     [](CheckTest& t) {
       write_file(t.work("OLD.TXT"), "x");
       set_year(t.work("OLD.TXT"), 1981);
       make_read_only(t.upload("GAME.ZIP"));
       test_file_dates("GAME.ZIP");
     },
     3},
};

}  // namespace

TEST_F(RejectListTest, ErrorsEndTheRun) {
  settings().date_test_year = 1990;
  for (const CheckError& c : CHECK_ERRORS) {
    screen_reset();
    run_state = RunState{};
    fs::remove(board("velmoro.log"));
    start();
    add_upload("GAME.ZIP");
    next_file("GAME.ZIP");
    EXPECT_EQ(ends_run([&] { c.call(*this); }), 1) << c.what;
    EXPECT_EQ(row(1), c.what);
    EXPECT_EQ(attr(1, 1), 12 | 0x80);
    EXPECT_EQ(cursor_row(), c.cursor) << c.what;
    EXPECT_EQ(log_text(), std::string(c.what) + "\r\n");
    EXPECT_FALSE(host_exists(board("WORK")));
    fs::permissions(upload("GAME.ZIP"), fs::perms::owner_write, fs::perm_options::add);
    write_file(board("reject.dat"), "END\r\n");
  }
}
