// Runs on a board whose disk is full: velmoro.log or velmoro.slm refuse every write (each
// a link to /dev/full, which opens but takes no byte), as a full disk does. What must reach
// standard error is read from runs of the real binary.
#include <algorithm>
#include <filesystem>

#include "common/config.hpp"
#include "tests/support/board_fixture.hpp"
#include "tests/support/test_support.hpp"
#include "velmoro/tools/error_exit.hpp"

namespace fs = std::filesystem;

namespace {

const char* const UPLOADS[] = {"ONE.ZIP", "TWO.ZIP", "THREE.ZIP"};

class FullDiskTest : public BoardTest {
 public:
  void SetUp() override {
    BoardTest::SetUp();
    settings().mail_reports = "Y";
    settings().mail_to_1 = "SYSOP";
    settings().mail_to_2 = "NONE";
    install_fake_tool(board("tools"), "slmail.exe");
    write_config();
    for (const char* name : UPLOADS) add_upload(name, std::string("caller's ") + name);
  }
  // The board files that refuse writes become links to the full device.
  void refuse_writes(const std::vector<std::string>& files) {
    for (const std::string& file : files) {
      fs::remove(board(file));
      fs::create_symlink("/dev/full", board(file));
    }
  }
  size_t calls_of(const std::string& tool) {
    std::vector<std::string> seen = fake_tool_calls(dir_.path());
    return std::count_if(seen.begin(), seen.end(),
                         [&](const std::string& call) { return call.find(tool) != std::string::npos; });
  }
  // Each upload is where it was, with the caller's bytes.
  void expect_uploads_unchanged() {
    for (const char* name : UPLOADS) {
      EXPECT_EQ(read_file(uploads_dir() + "/" + name), std::string("caller's ") + name) << name;
    }
  }
};

}  // namespace

// A log entry the disk cannot take ends the run at the first upload, so that none is
// processed unlogged; the error reaches standard error and the screen, and the report,
// empty on that disk, is never mailed.
TEST_F(FullDiskTest, ALogEntryThatCannotBeWrittenEndsTheRunAndNothingEmptyIsMailed) {
  refuse_writes({"velmoro.log", "velmoro.slm"});
  ProgramRun run = run_program(VELMORO_PATH, {"N", uploads_dir()}, dir_.path());
  const std::string& err = run.err;
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(err.find("ERROR: VELMORO.SLM could not be written whole; the report was not mailed.\n"),
            std::string::npos) << err;
  // The first upload listed, whichever of them that is.
  size_t entry = err.find("ERROR: Log file write failed!  The entry for ");
  EXPECT_NE(entry, std::string::npos) << err;
  EXPECT_NE(err.find(".ZIP is not in velmoro.log.\n", entry), std::string::npos) << err;
  EXPECT_EQ(err.find("ERROR: Log file write failed!  The entry for ", entry + 1), std::string::npos)
      << "one upload's entry failed, then the run ended: " << err;
  EXPECT_EQ(calls_of("slmail"), 0u);
  EXPECT_EQ(calls_of("pkunzip"), 1u) << "only the first upload was tested";
  expect_uploads_unchanged();
}

// The same run as the operator's screen shows it: the error on its two rows.
TEST_F(FullDiskTest, ALogEntryThatCannotBeWrittenIsShownOnTheScreen) {
  refuse_writes({"velmoro.log", "velmoro.slm"});
  EXPECT_EQ(run_velmoro({"C", uploads_dir()}), 1);
  EXPECT_EQ(row(1), "ERROR: Log file write failed!");
  EXPECT_EQ(row(2), "The disk may be full.");
  EXPECT_EQ(calls_of("slmail"), 0u);
  expect_uploads_unchanged();
}

// A report the disk cannot take is not mailed, each time said on standard error, while
// the log still takes every upload's entry and the run goes on.
TEST_F(FullDiskTest, AReportThatCannotBeWrittenIsNotMailed) {
  refuse_writes({"velmoro.slm"});
  ProgramRun run = run_program(VELMORO_PATH, {"N", uploads_dir()}, dir_.path());
  const std::string& err = run.err;
  EXPECT_EQ(run.code, 0) << err;
  std::string refused = "ERROR: VELMORO.SLM could not be written whole; the report was not mailed.\n";
  size_t said = 0;
  for (size_t at = err.find(refused); at != std::string::npos; at = err.find(refused, at + 1)) ++said;
  EXPECT_EQ(said, std::size(UPLOADS)) << err;
  EXPECT_EQ(calls_of("slmail"), 0u);
  for (const char* name : UPLOADS) {
    EXPECT_NE(log_text().find(std::string(" uploaded the file ") + name + "\r\n"), std::string::npos) << name;
  }
  expect_uploads_unchanged();
}

// The same board with room on its disk mails each report: the refusal above is the
// disk's, not a rule against mailing.
TEST_F(FullDiskTest, AReportWrittenWholeIsMailed) {
  EXPECT_EQ(run_velmoro({"C", uploads_dir()}), 0);
  EXPECT_EQ(calls_of("slmail"), std::size(UPLOADS));
}

// An error line the log cannot take reaches standard error instead, escaped as the log
// would have it, so that a name in it still cannot start a line of its own.
TEST_F(FullDiskTest, AnErrorLineTheLogCannotTakeGoesToStandardError) {
  refuse_writes({"velmoro.log"});
  testing::internal::CaptureStderr();
  log_error_line("ERROR: Upload name not valid under DOS: A\nB.ZIP");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "ERROR: Upload name not valid under DOS: A^JB.ZIP\n");
}
