// The activity log's two-line entry for each verdict, with the clock fixed at 09:05 on
// 3-7-1993, and what is never logged.
#include <filesystem>
#include <set>
#include <string_view>

#include "common/config.hpp"
#include "platform/clock.hpp"
#include "platform/local_time.hpp"
#include "velmoro/report/report_messages.hpp"
#include "velmoro/report/report_stages.hpp"
#include "velmoro/state/upload_results.hpp"
#include "tests/support/bbs_fixture.hpp"
#include "tests/support/test_support.hpp"
#include "velmoro/state/run_state.hpp"
#include "velmoro/report/activity_log.hpp"

namespace fs = std::filesystem;

namespace {

const std::string OPENING = "Log opened at 09:05 on 3-7-1993.  JOHN DOE uploaded the file GAMES.ZIP\r\n";

struct Verdict {
  const char* what;
  int16_t integrity, virus, conversion, final_result, move_failed, forced;
  const char* line;
};

const Verdict VERDICTS[] = {
    {"passed everything", 0, 0, 0, 0, 0, 0,
     "   Integrity-OK       Virus test-OK       Conversion-OK       Final-OK"},
    {"scanning off", 0, 20, 0, 0, 0, 0,
     "   Integrity-OK       Virus test-SKIPPED  Conversion-OK       Final-OK"},
    {"rejected though failed files move", 21, 20, 20, 1, 1, 1,
     "   Integrity-FAIL     Virus test-SKIPPED  Conversion-SKIPPED  Final-DELETED"},
    {"unknown kind", 2, 20, 20, 2, 0, 0,
     "   Integrity-FAIL     Virus test-SKIPPED  Conversion-SKIPPED  Final-SKIPPED"},
    {"virus moved", 0, 1, 20, 1, 1, 0,
     "   Integrity-OK       Virus test-FAIL     Conversion-SKIPPED  Final-MOVED"},
    {"virus deleted", 0, 1, 20, 1, 0, 0,
     "   Integrity-OK       Virus test-FAIL     Conversion-SKIPPED  Final-DELETED"},
    {"damaged archive", 1, 20, 20, 1, 0, 0,
     "   Integrity-FAIL     Virus test-SKIPPED  Conversion-SKIPPED  Final-DELETED"},
    {"conversion failed", 0, 0, 1, 1, 1, 0,
     "   Integrity-OK       Virus test-OK       Conversion-FAIL     Final-MOVED"},
};

class LogTest : public BbsTest {
 public:
  void SetUp() override {
    BbsTest::SetUp();
    run_state.user_name = "JOHN DOE";
  }
  void set_verdict(const Verdict& v) {
    run_state.integrity_result = v.integrity;
    run_state.virus_result = v.virus;
    run_state.conversion_result = v.conversion;
    run_state.final_result = v.final_result;
    run_state.move_failed_files = v.move_failed;
    run_state.forced_delete = v.forced;
  }
};

}  // namespace

TEST_F(LogTest, EachVerdictGetsItsCellsAndFinalWord) {
  for (const Verdict& v : VERDICTS) {
    fs::remove(board("velmoro.log"));
    set_verdict(v);
    EXPECT_EQ(exit_code_of([] { write_log_entry("GAMES.ZIP"); }), -1) << v.what;
    EXPECT_EQ(log_text(), OPENING + v.line + "\r\n") << v.what;
  }
}

TEST_F(LogTest, TimeAndDateKeepTheirWidths) {
  struct Stamp {
    int year, month, day, hour, minute;
    const char* text;
  };
  const Stamp stamps[] = {
      {1993, 3, 7, 9, 5, "Log opened at 09:05 on 3-7-1993.  "},
      {1999, 12, 31, 23, 59, "Log opened at 23:59 on 12-31-1999.  "},
      {2000, 1, 1, 0, 0, "Log opened at 00:00 on 1-1-2000.  "},
  };
  for (const Stamp& s : stamps) {
    fs::remove(board("velmoro.log"));
    clock_fix_local_time(s.year, s.month, s.day, s.hour, s.minute, 30);
    write_log_entry("A.ZIP");
    EXPECT_EQ(log_text().substr(0, log_text().find("JOHN")), s.text);
  }
}

TEST_F(LogTest, EntriesAreAppendedBehindWhatTheLogHolds) {
  write_file(board("velmoro.log"), "ERROR: Earlier run!\r\n");
  set_verdict(VERDICTS[0]);
  write_log_entry("GAMES.ZIP");
  run_state.user_name = "SOME USER";
  write_log_entry("NEXT.ARJ");
  EXPECT_EQ(log_text(), "ERROR: Earlier run!\r\n" + OPENING + VERDICTS[0].line + "\r\n" +
                            "Log opened at 09:05 on 3-7-1993.  SOME USER uploaded the file "
                            "NEXT.ARJ\r\n" + VERDICTS[0].line + "\r\n");
}

TEST_F(LogTest, TheEmptyDirectoryEntryIsNeverLogged) {
  for (const char* name : {"NO_FILES", "no_files", "No_Files"}) {
    write_log_entry(name);
    EXPECT_FALSE(host_exists(board("velmoro.log"))) << name;
  }
}

TEST_F(LogTest, ALogThatCannotBeOpenedEndsTheRunWithoutALogLine) {
  fs::create_directories(board("velmoro.log"));
  EXPECT_EQ(exit_code_of([] { write_log_entry("GAMES.ZIP"); }), 1);
  EXPECT_EQ(row(1), "ERROR: Log file open failed!");
  EXPECT_EQ(attr(1, 1), 12 | 0x80);
  EXPECT_EQ(row(2), "Internal error!");
  EXPECT_EQ(attr(2, 1), 15);
  EXPECT_EQ(cursor_row(), 4);
  EXPECT_TRUE(fs::is_empty(board("velmoro.log")));
}

TEST_F(LogTest, ARunLogsTheEntryWhenTheUploadIsDone) {
  settings().conversion_letter = "C";
  write_config();
  add_upload("GAMES.ZIP");
  EXPECT_EQ(run_velmoro({"C", uploads_dir(), "JOHN_DOE"}), 0);
  EXPECT_EQ(log_text(), OPENING +
                            "   Integrity-OK       Virus test-SKIPPED  Conversion-SKIPPED  Final-OK\r\n");
}

// The log writes the verdict, the report words it and velcheck reads it back from the log:
// for every way an upload can end, all three name the same verdict.
TEST_F(LogTest, TheLogAndTheReportAgreeOnEveryVerdict) {
  const struct {
    const char* what;
    int16_t final_result, kept, moved, move_failed, forced;
    FinalVerdict verdict;
    const char* report_word;
  } cases[] = {
      {"passed", RESULT_OK, 0, 0, 0, 0, FinalVerdict::PASSED, " OK "},
      {"passed after the original was replaced", RESULT_OK, 0, 0, 1, 1, FinalVerdict::PASSED, " OK "},
      {"failed and kept", RESULT_FAILED, 1, 0, 1, 0, FinalVerdict::KEPT, "KEPT"},
      {"held unchecked under action A", RESULT_FAILED, 0, 1, 0, 0, FinalVerdict::MOVED, "MOVED"},
      {"failed and moved", RESULT_FAILED, 0, 0, 1, 0, FinalVerdict::MOVED, "MOVED"},
      {"failed and deleted", RESULT_FAILED, 0, 0, 0, 0, FinalVerdict::DELETED, "DELETED"},
      {"deleted by force though failures move", RESULT_FAILED, 0, 0, 1, 1, FinalVerdict::DELETED,
       "DELETED"},
      {"kept though deleted by force", RESULT_FAILED, 1, 0, 1, 1, FinalVerdict::KEPT, "KEPT"},
      {"unknown kind", RESULT_NOT_PROCESSED, 0, 0, 1, 0, FinalVerdict::SKIPPED, "SKIPPED"},
      {"no final result", RESULT_SKIPPED, 0, 0, 1, 0, FinalVerdict::NONE, nullptr},
  };
  for (const auto& c : cases) {
    fs::remove(board("velmoro.log"));
    run_state.final_result = c.final_result;
    run_state.upload_kept = c.kept;
    run_state.upload_moved = c.moved;
    run_state.move_failed_files = c.move_failed;
    run_state.forced_delete = c.forced;
    EXPECT_EQ(final_verdict(), c.verdict) << c.what;
    write_log_entry("GAMES.ZIP");
    std::string word = std::string(final_verdict_word(c.verdict));
    EXPECT_NE(log_text().find("Final-" + word + "\r\n"), std::string::npos) << c.what << ": " << log_text();
    std::string report = stage_messages(STAGE_FINAL, 0);
    if (c.report_word) {
      EXPECT_NE(report.find(c.report_word), std::string::npos) << c.what << ": " << report;
    } else {
      EXPECT_EQ(report, "") << c.what;
    }
  }
}

TEST(FinalVerdictWords, EveryVerdictHasAWordOfItsOwn) {
  std::set<std::string_view> words;
  for (FinalVerdict v : {FinalVerdict::PASSED, FinalVerdict::KEPT, FinalVerdict::MOVED,
                         FinalVerdict::DELETED, FinalVerdict::SKIPPED}) {
    EXPECT_FALSE(final_verdict_word(v).empty());
    EXPECT_TRUE(words.insert(final_verdict_word(v)).second) << final_verdict_word(v);
  }
  EXPECT_EQ(final_verdict_word(FinalVerdict::NONE), "");
}
