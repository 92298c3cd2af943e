// The virus scan: SCAN/NETSCAN and NAV command lines, what each exit status means, the
// disposal of an infected upload, and the scan inside a run.
#include "velmoro/checks/virus_scan.hpp"

#include <filesystem>

#include "common/config.hpp"
#include "tests/support/board_fixture.hpp"
#include "tests/support/checks_fixture.hpp"
#include "tests/support/test_support.hpp"
#include "velmoro/state/run_state.hpp"

namespace fs = std::filesystem;

namespace {

struct CommandCase {
  const char* scanner;  // file name in tools/
  const char* params;
  const char* arguments;  // after the program, "T" standing for the scan target
};

const CommandCase COMMAND_CASES[] = {
    {"scan.exe", "NONE", "/NOMEM|/A|/D|/NOPAUSE|/SUB|/NOEXPIRE|T"},
    {"scan.exe", "none", "/NOMEM|/A|/D|/NOPAUSE|/SUB|/NOEXPIRE|T"},
    {"SCAN.EXE", "/SUB /NOMEM", "/SUB|/NOMEM|T"},
    {"netscan.exe", "NoNe", "/NOMEM|/A|/D|/NOPAUSE|/SUB|/NOEXPIRE|T"},
    {"nav.exe", "NONE", "T|/M-|/NS|/S"},
    {"NAV.EXE", "none", "T|/M-|/NS|/S"},
    {"nav.exe", "/S /B", "T|/S|/B"},
    // Only "nav.exe" and "NAV.EXE" name the NAV family.
    {"Nav.exe", "NONE", "/NOMEM|/A|/D|/NOPAUSE|/SUB|/NOEXPIRE|T"},
    {"Nav.exe", "/S", "/S|T"},
};

enum class Scan { CLEAN, VIRUS, NOT_COMPLETED };

struct StatusCase {
  const char* scanner;
  int status;
  int returned;
  Scan outcome;
  const char* report;  // "" when the stage writes nothing of its own
};

// Every status that is neither clean nor a virus passes nothing.
const StatusCase STATUS_CASES[] = {
    {"scan.exe", 0, 0, Scan::CLEAN, R"(\whNo viruses detected.\no)"},
    {"scan.exe", 1, 1, Scan::VIRUS, R"(\lr***A virus was detected!!!***\no)"},
    {"scan.exe", 2, 2, Scan::NOT_COMPLETED, R"(\lrSCAN quit with an unknown error.\no)"},
    {"scan.exe", 3, 3, Scan::NOT_COMPLETED, ""},
    {"netscan.exe", 1, 1, Scan::VIRUS, R"(\lr***A virus was detected!!!***\no)"},
    {"netscan.exe", 2, 2, Scan::NOT_COMPLETED, R"(\lrSCAN quit with an unknown error.\no)"},
    {"nav.exe", 0, 255, Scan::NOT_COMPLETED, ""},
    {"nav.exe", 1, 1, Scan::NOT_COMPLETED, R"(\lr***A virus was detected in memory!!!***.\no)"},
    {"nav.exe", 2, 2, Scan::NOT_COMPLETED, R"(\lr***Virus Clinic may be infected!!!***.\no)"},
    {"nav.exe", 3, 3, Scan::VIRUS, R"(\lr***A virus was detected!!!***\no)"},
    {"nav.exe", 4, 0, Scan::CLEAN, R"(\whNo viruses detected.\no)"},
    {"nav.exe", 5, 5, Scan::NOT_COMPLETED, R"(\whDevice driver not active in RAM.\no)"},
    {"nav.exe", 255, 255, Scan::NOT_COMPLETED, R"(\lrVirus scan not completed.\no)"},
};

const char* const NOT_PASSED = R"(\lrThe virus scan did not complete; the file was not passed.\no)";

}  // namespace

class VirusScanTest : public CheckTest {
 public:
  void use_scanner(const std::string& name, const std::string& params) {
    install_fake_tool(board("tools"), name);
    settings().scanner_path = board("tools/" + name);
    settings().scanner_params = params;
  }
  std::string target() const { return board("WORK") + "\\*.*"; }
};

TEST_F(VirusScanTest, EachFamilyGetsItsArgumentOrderAndDefaults) {
  for (const CommandCase& c : COMMAND_CASES) {
    fs::remove(board("calls"));
    fs::remove(board("codes"));
    fs::remove(board("count." + std::string(c.scanner)));
    run_state = RunState{};
    use_scanner(c.scanner, c.params);
    bool nav = std::string(c.scanner) == "nav.exe" || std::string(c.scanner) == "NAV.EXE";
    script_fake_tool(dir_.path(), c.scanner, {nav ? "4" : "0"});
    start();
    add_upload("GAME.ZIP");
    next_file("GAME.ZIP");
    EXPECT_EQ(scan_for_viruses("GAME.ZIP"), 0);
    std::string expected = board("tools/") + c.scanner + "|" + c.arguments;
    expected.replace(expected.rfind('T'), 1, target());
    EXPECT_EQ(fake_tool_calls(dir_.path()), std::vector<std::string>{expected})
        << c.scanner << " " << c.params;
  }
}

// A virus disposes of the upload; a scan that did not complete fails it without deleting
// it: held in the holding directory whatever the failed action.
TEST_F(VirusScanTest, ExitStatusesByFamily) {
  settings().mail_reports = "Y";
  for (const char* action : {"A", "B"}) {
    for (const StatusCase& c : STATUS_CASES) {
      run_state = RunState{};
      fs::remove(board("velmoro.slm"));
      fs::remove(board("codes"));
      fs::remove(board("count." + std::string(c.scanner)));
      fs::remove(board("FAILED/GAME.ZIP"));
      settings().failed_action = action;
      use_scanner(c.scanner, "NONE");
      script_fake_tool(dir_.path(), c.scanner, {std::to_string(c.status)});
      start();
      add_upload("GAME.ZIP");
      next_file("GAME.ZIP");
      const std::string what = std::string(c.scanner) + " " + std::to_string(c.status) + " " + action;
      bool failed = c.outcome != Scan::CLEAN;
      bool held = c.outcome == Scan::NOT_COMPLETED;
      bool moved = held || (failed && std::string(action) == "B");
      EXPECT_EQ(scan_for_viruses("GAME.ZIP"), c.returned) << what;
      EXPECT_EQ(host_exists(upload("GAME.ZIP")), !failed) << what;
      EXPECT_EQ(host_exists(board("FAILED/GAME.ZIP")), moved) << what;
      EXPECT_EQ(run_state.upload_kept, 0) << what;
      EXPECT_EQ(run_state.virus_found, c.outcome == Scan::VIRUS ? 1 : 0) << what;
      EXPECT_EQ(run_state.final_result, failed ? RESULT_FAILED : 0) << what;
      EXPECT_EQ(run_state.virus_result, failed ? RESULT_FAILED : 0) << what;
      EXPECT_EQ(run_state.conversion_result, failed ? RESULT_SKIPPED : 0) << what;
      std::string expected = *c.report ? report_line(c.report) : "";
      if (held) expected += report_line(NOT_PASSED);
      // A failed scan adds the last line the scanner wrote on standard error.
      if (failed) expected += reason_line(std::string(c.scanner) + " wrote to standard error");
      EXPECT_EQ(report(), expected) << what;
      EXPECT_EQ(run_state.output_redirected, 0) << what;
      EXPECT_EQ(status_text(), "Virus scanning done.") << what;
      fs::remove(upload("GAME.ZIP"));
    }
  }
}

TEST_F(VirusScanTest, TheScannersOutputGoesToTheJunkFiles) {
  use_scanner("scan.exe", "NONE");
  start('N');
  EXPECT_EQ(scan_for_viruses("GAME.ZIP"), 0);
  EXPECT_EQ(read_file(board("junkout.txt")), "scan.exe wrote to standard output\n");
  EXPECT_EQ(read_file(board("junkout1.txt")), "scan.exe wrote to standard error\n");
  EXPECT_EQ(status_text(), "") << "plain mode shows no status line";
}

// In a run: the infected upload is moved as failed_action "B" says, its caller's access is
// lowered once, and the next upload is scanned and passes on its own.
TEST_F(VirusScanTest, AVirusEndsOnlyItsOwnUpload) {
  use_scanner("scan.exe", "NONE");
  script_fake_tool(dir_.path(), "scan.exe", {"1", "0"});
  install_fake_tool(board("tools"), "validate.exe");
  settings().failed_action = "B";
  settings().access_action = "A";
  add_upload("CLEAN.ZIP");
  add_upload("INFECTED.ZIP");
  write_config();
  EXPECT_EQ(run_velmoro({"C", uploads_dir(), "JOHN_DOE"}), 0);
  EXPECT_EQ(list_dir(board("FAILED")), std::vector<std::string>{"INFECTED.ZIP"});
  EXPECT_EQ(list_dir(uploads_dir()), std::vector<std::string>{"CLEAN.ZIP"});
  EXPECT_EQ(calls_of("scan.exe").size(), 2u);
  EXPECT_EQ(calls_of("validate.exe").size(), 1u);
  EXPECT_EQ(row(6).substr(0, 12), "INFECTED.ZIP");
  EXPECT_EQ(row(6).substr(28, 6), "FAILED");
  EXPECT_EQ(row(6).substr(67, 6), "FAILED");
  EXPECT_EQ(attr(6, 29), 12);
  EXPECT_EQ(row(7).substr(0, 9), "CLEAN.ZIP");
  EXPECT_EQ(row(7).substr(30, 2), "OK");
  EXPECT_NE(log_text().find("INFECTED.ZIP\r\n   Integrity-OK       Virus test-FAIL     "
                            "Conversion-SKIPPED  Final-MOVED\r\n"),
            std::string::npos)
      << log_text();
}

// In a run, a scan that did not complete is never shown as passed, and nothing more is done
// to the upload but holding it: in the holding directory, or where it was when there is none.
TEST_F(VirusScanTest, AScannerErrorStopsTheUploadButKeepsIt) {
  use_scanner("scan.exe", "NONE");
  script_fake_tool(dir_.path(), "scan.exe", {"2"});
  add_upload("GAME.ZIP");
  write_config();
  EXPECT_EQ(run_velmoro({"N", uploads_dir()}), 0);
  EXPECT_FALSE(host_exists(upload("GAME.ZIP")));
  EXPECT_EQ(read_file(board("FAILED/GAME.ZIP")), "data");
  EXPECT_EQ(row(6).substr(28, 6), "FAILED") << "the driver's cells appear in plain mode too";
  EXPECT_NE(log_text().find("Virus test-FAIL     Conversion-SKIPPED  Final-MOVED"),
            std::string::npos)
      << log_text();

  fs::remove(board("velmoro.log"));
  fs::remove(board("FAILED/GAME.ZIP"));
  fs::remove(board("FAILED"));
  add_upload("GAME.ZIP");
  run_state = RunState{};
  EXPECT_EQ(run_velmoro({"N", uploads_dir()}), 0);
  EXPECT_EQ(read_file(upload("GAME.ZIP")), "data");
  EXPECT_NE(log_text().find("ERROR: Could not move GAME.ZIP to the holding directory"),
            std::string::npos)
      << log_text();
  EXPECT_NE(log_text().find("Virus test-FAIL     Conversion-SKIPPED  Final-KEPT"),
            std::string::npos)
      << log_text();
}

TEST_F(VirusScanTest, AScannerThatCannotStartEndsTheRun) {
  settings().scanner_path = board("tools/missing.exe");
  settings().scanner_params = "NONE";
  start();
  EXPECT_EQ(ends_run([] { scan_for_viruses("GAME.ZIP"); }), 1);
  EXPECT_EQ(row(1), "ERROR: Execution of " + board("tools/missing.exe") + " failed!");
  EXPECT_EQ(row(2), "May not exist or has wrong path in VELSETUP.");
  EXPECT_EQ(log_text(), "ERROR: Execution of " + board("tools/missing.exe") +
                            " failed!  Execution terminated!\r\n"
                            "May not exist or has wrong path in VELSETUP.\r\n");
}

TEST_F(VirusScanTest, AnInfectedUploadThatCannotBeDisposedOfEndsTheRun) {
  use_scanner("nav.exe", "NONE");
  script_fake_tool(dir_.path(), "nav.exe", {"3"});
  start();
  EXPECT_EQ(ends_run([] { scan_for_viruses("GONE.ZIP"); }), 1);
  EXPECT_EQ(row(1), "ERROR: Attempt to delete file failed!");
  EXPECT_EQ(attr(1, 1), 12 | 0x80);
  EXPECT_EQ(row(2), "After virus scan.");
  EXPECT_EQ(attr(2, 1), 15);
  EXPECT_EQ(cursor_row(), 4);
  EXPECT_EQ(log_text(), "ERROR: GONE.ZIP: nav.exe wrote to standard error\r\n"
            "ERROR: Attempt to delete file failed!  After virus scan.\r\n");
  EXPECT_EQ(run_state.output_redirected, 0);
}
