// Each error exit of a run: its screen rows, cursor, log line and exit code.

#include <filesystem>

#include "common/work_dir_place.hpp"
#include "platform/clock.hpp"
#include "tests/support/board_fixture.hpp"
#include "tests/support/test_support.hpp"
#include "velmoro/state/run_state.hpp"
#include "velmoro/tools/error_exit.hpp"

namespace fs = std::filesystem;

namespace {

struct ErrorCase {
  const char* what;
  void (*arrange)(BoardTest&);
  const char* row1;
  const char* row2;
  int cursor;
  const char* logged;  // nullptr: nothing may be logged
  bool pauses;         // fatal_exit's four seconds, not the start-up's immediate end
};


void no_config(BoardTest& b) { fs::remove(b.board("velmoro.cfg")); }

void work_dir_cannot_be_created(BoardTest& b) {
  b.settings().work_dir = b.board("MISSING/WORK");
  b.write_config();
  b.add_upload("ONE.ZIP");
}

// The file work_dir_keeps_a_file_it_cannot_remove made immutable; "" when it could not.
std::string stuck_file;

// A killed run's leftovers hold a file nothing can remove: the clean-up gets everything
// else, and the work directory stays.
void work_dir_keeps_a_file_it_cannot_remove(BoardTest& b) {
  write_file(b.board("WORK/SUB/DEEPER/STUCK.TXT"), "x");
  mark_work_dir(b.board("WORK"));
  stuck_file = b.board("WORK/SUB/DEEPER/STUCK.TXT");
  if (!make_host_immutable(stuck_file, true)) stuck_file.clear();
  b.add_upload("ONE.ZIP");
}

void junk_out_is_a_directory(BoardTest& b) {
  fs::create_directories(b.board("junkout.txt"));
  b.add_upload("ONE.ZIP");
}

void junk_err_is_a_directory(BoardTest& b) {
  fs::create_directories(b.board("junkout1.txt"));
  b.add_upload("ONE.ZIP");
}

void log_is_a_directory(BoardTest& b) {
  fs::create_directories(b.board("velmoro.log"));
  for (int i = 0; i < 41; ++i) b.add_upload("F" + std::to_string(100 + i) + ".ZIP");
}

const ErrorCase CASES[] = {
    {"no configuration", no_config, "ERROR: Could not find or open VELMORO.CFG!",
     "VELMORO.CFG must be in current directory!", 4,
     "ERROR: Could not find or open VELMORO.CFG!", false},
    {"work directory not created", work_dir_cannot_be_created,
     "ERROR: Could not create temporary directory!", "", 3,
     "ERROR: Could not create temporary directory!", true},
    {"work directory not removed", work_dir_keeps_a_file_it_cannot_remove,
     "ERROR: Could not remove temporary directory!", "", 3,
     "ERROR: Could not remove temporary directory!", true},
    {"stdout not redirected", junk_out_is_a_directory, "ERROR: Could not redirect stdout!",
     "Internal error!", 4, "ERROR: Could not redirect stdout!", true},
    {"stderr not redirected", junk_err_is_a_directory, "ERROR: Could not redirect stderr!",
     "Internal error!", 4, "ERROR: Could not redirect stderr!", true},
    {"log not opened", log_is_a_directory, "ERROR: Log file open failed!", "Internal error!", 4,
     nullptr, true},
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const ErrorCase& c, std::ostream* out) { *out << c.what; }

}  // namespace

using ErrorExitTest = BoardTest;

class ErrorCaseTest : public BoardTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(ErrorCaseTest, EndsTheRunInTheFixedWay) {
  {
    const ErrorCase& c = GetParam();
    stuck_file.clear();
    c.arrange(*this);
    if (c.arrange == work_dir_keeps_a_file_it_cannot_remove && stuck_file.empty()) {
      GTEST_SKIP() << "the file system cannot make a file immutable here";
    }
    EXPECT_EQ(run_velmoro({"C", uploads_dir()}), 1);
    EXPECT_EQ(row(1), c.row1);
    EXPECT_EQ(attr(1, 1), 12 | 0x80) << "light red, blinking";
    EXPECT_EQ(row(2).substr(0, std::string(c.row2).size()), c.row2);
    if (*c.row2) {
      EXPECT_EQ(attr(2, 1), 15);
    }
    EXPECT_EQ(cursor_row(), c.cursor);
    if (c.logged) {
      EXPECT_NE(log_text().find(std::string(c.logged) + "\r\n"), std::string::npos);
    } else if (!fs::is_directory(board("velmoro.log"))) {
      EXPECT_EQ(log_text(), "");
    }
    EXPECT_EQ(clock_ms() >= 4000, c.pauses) << clock_ms();
    EXPECT_EQ(run_state.output_redirected, 0);
  }
  if (!stuck_file.empty()) make_host_immutable(stuck_file, false);
}

INSTANTIATE_TEST_SUITE_P(Errors, ErrorCaseTest, ::testing::ValuesIn(CASES),
                         [](const auto& info) {
                           std::string name = info.param.what;
                           for (char& ch : name) {
                             if (ch == ' ') ch = '_';
                           }
                           return name;
                         });

TEST_F(ErrorExitTest, FatalExitWritesEightDotsAfterTheMessage) {
  work_dir_cannot_be_created(*this);
  run_velmoro({"C", uploads_dir()});
  EXPECT_EQ(row(3), "........");
}

TEST_F(ErrorExitTest, ABadCommandLineLeavesAnExistingWorkDirectoryAlone) {
  write_file(board("WORK/KEEP.TXT"), "x");
  EXPECT_EQ(run_velmoro({"X", uploads_dir()}), 1);
  EXPECT_TRUE(host_exists(board("WORK/KEEP.TXT")));
}

TEST_F(ErrorExitTest, ARedirectionFailureInTheCleanUpDoesNotStartItOver) {
  fs::create_directories(board("junkout.txt"));
  write_file(board("WORK/OLD.TXT"), "x");
  ASSERT_TRUE(mark_work_dir(board("WORK")));
  add_upload("ONE.ZIP");
  EXPECT_EQ(run_velmoro({"C", uploads_dir()}), 1);
  EXPECT_EQ(row(1), "ERROR: Could not redirect stdout!");
  EXPECT_EQ(log_text(), "ERROR: Could not redirect stdout!\r\n");
}

// A board run without a terminal, or with its standard error logged, sees every error that
// ends a run there: the screen's lines as one line, before the log is tried, so that a
// log that cannot be opened hides nothing. Plain mode too.
TEST_P(ErrorCaseTest, AlsoReachesStandardErrorInPlainMode) {
  const ErrorCase& c = GetParam();
  stuck_file.clear();
  c.arrange(*this);
  if (c.arrange == work_dir_keeps_a_file_it_cannot_remove && stuck_file.empty()) {
    GTEST_SKIP() << "the file system cannot make a file immutable here";
  }
  testing::internal::CaptureStderr();
  int code = run_velmoro({"N", uploads_dir()});
  std::string err = testing::internal::GetCapturedStderr();
  if (!stuck_file.empty()) make_host_immutable(stuck_file, false);
  EXPECT_EQ(code, 1);
  std::string line = std::string("velmoro: ") + c.row1 + (*c.row2 ? std::string(" ") + c.row2 : "") + "\n";
  EXPECT_NE(err.find(line), std::string::npos) << err;
}

TEST_F(ErrorExitTest, TheLineOnStandardErrorCannotDriveTheTerminal) {
  testing::internal::CaptureStderr();
  say_on_standard_error("ERROR: Could not finish the conversion of A\x1b[2J\r\nB.ZIP!");
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.rfind("velmoro: ERROR: Could not finish the conversion of A", 0), 0u) << err;
  EXPECT_EQ(err.find('\x1b'), std::string::npos) << err;
  EXPECT_EQ(err.find('\r'), std::string::npos) << err;
  EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
}
