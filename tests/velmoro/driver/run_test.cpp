// Runs of velmoro on a temporary board: the command line, the status screen, the upload
// listing and the end of the run.
#include <algorithm>
#include <filesystem>
#include <map>

#include "common/config.hpp"
#include "common/work_dir_place.hpp"
#include "platform/clock.hpp"
#include "platform/screen.hpp"
#include "tests/support/board_fixture.hpp"
#include "tests/support/test_support.hpp"
#include "velmoro/state/run_state.hpp"

namespace fs = std::filesystem;

using DriverTest = BoardTest;

TEST_F(DriverTest, BadCommandLinesShowTheUsageScreen) {
  const std::string dir = "UPLOADS";
  const std::vector<std::vector<std::string>> bad = {
      {},
      {"C"},
      {"X", dir},
      {"CN", dir},
      {"", dir},
      {"C", dir, "JOHN_DOE", "extra"},
      {"C", std::string(73, 'D')},
  };
  for (const auto& args : bad) {
    screen_reset();
    EXPECT_EQ(run_velmoro(args), 1) << args.size();
    EXPECT_EQ(row(1), "Velmoro 1.5d");
    EXPECT_EQ(attr(1, 1), 15);
    EXPECT_EQ(row(4), "Command line parameters are as follows:");
    EXPECT_EQ(attr(4, 1), 9);
    EXPECT_EQ(row(5), "VELMORO <N,M,C> <temp ul dir> <user name>");
    EXPECT_EQ(row(9), "    uploaded into.  *Ex.- C:\\UPLOADS.BBS");
    EXPECT_EQ(row(11), "    *Ex.- JOHN_DOE");
    EXPECT_EQ(cursor_row(), 13);
  }
  EXPECT_FALSE(host_exists(board("velmoro.log")));
  EXPECT_LT(clock_ms(), 1000) << "a command-line error ends at once";
}

TEST_F(DriverTest, ModesAreAcceptedInEitherCase) {
  for (const char* mode : {"C", "c", "M", "m", "N", "n"}) {
    run_state = RunState{};
    EXPECT_EQ(run_velmoro({mode, uploads_dir()}), 0) << mode;
    bool plain = std::string("Nn").find(mode[0]) != std::string::npos;
    EXPECT_EQ(run_state.display_mode, plain ? DISPLAY_PLAIN : DISPLAY_SCREEN) << mode;
  }
}

TEST_F(DriverTest, CallerNameAndRecipientsLoseTheirUnderscores) {
  settings().mail_to_1 = "THE_SYSOP";
  write_config();
  run_velmoro({"C", uploads_dir(), "JOHN_DOE"});
  EXPECT_EQ(run_state.user_name, "JOHN DOE");
  EXPECT_EQ(run_state.caller_name, "JOHN DOE");
  EXPECT_EQ(config.mail_to_1, "THE SYSOP");
  run_state = RunState{};
  run_velmoro({"C", uploads_dir()});
  EXPECT_EQ(run_state.user_name, "SOME USER");
  EXPECT_EQ(run_state.caller_name, "SOME USER") << "VALIDATE gets the same stand-in name";
  run_state = RunState{};
  run_velmoro({"C", uploads_dir(), std::string(60, 'J')});
  EXPECT_EQ(run_state.user_name, std::string(48, 'J')) << "a long name is cut to its buffer";
  EXPECT_EQ(run_state.caller_name, std::string(60, 'J')) << "VALIDATE gets it whole";
}

TEST_F(DriverTest, StatusScreenInScreenMode) {
  run_velmoro({"C", uploads_dir()});
  std::string top = "\xDA" + std::string(77, '\xC4') + "\xBF";
  EXPECT_EQ(row(1), top);
  EXPECT_EQ(row(2), "\xB3 Velmoro 1.5d" + std::string(33, ' ') + "The Best Upload Tester for" +
                        std::string(5, ' ') + "\xB3");
  EXPECT_EQ(row(3).substr(51), "Searchlight BBS's!         \xB3");
  EXPECT_EQ(row(4), "\xC0" + std::string(77, '\xC4') + "\xD9");
  EXPECT_EQ(row(5), "Filename     Integrity    Virus Scan    Conversion            Final Test Result");
  EXPECT_EQ(attr(1, 1), 4);
  EXPECT_EQ(attr(2, 3), 15);
  EXPECT_EQ(attr(2, 48), 11);
  EXPECT_EQ(attr(5, 79), 0x1F);
  EXPECT_EQ(row(24).substr(0, 28), "Status: Processing finished.");
  EXPECT_EQ(attr(24, 80), 0x1F);
}

TEST_F(DriverTest, StatusLineOffLeavesTheBottomRowEmpty) {
  settings().status_line = "n";
  write_config();
  run_velmoro({"C", uploads_dir()});
  EXPECT_EQ(row(24), "");
  EXPECT_EQ(attr(24, 1), 7);
}

TEST_F(DriverTest, EmptyUploadDirectory) {
  clock_use_instant(true);
  EXPECT_EQ(run_velmoro({"C", uploads_dir()}), 0);
  EXPECT_EQ(row(6), "NO_FILES" + std::string(59, ' ') + "SKIPPED");
  EXPECT_EQ(attr(6, 68), 10);
  EXPECT_FALSE(host_exists(board("velmoro.log")));
  EXPECT_FALSE(host_exists(board("WORK")));
  EXPECT_EQ(row(7), "............") << "the closing pause writes at the cursor";
  EXPECT_GE(clock_ms(), 7000) << "one second before the screen, six pauses and one more";
}

TEST_F(DriverTest, TheFirstFortyListedAreProcessedTheFortiethFirst) {
  for (int i = 1; i <= 41; ++i) add_upload("F" + std::to_string(100 + i) + ".ZIP");
  EXPECT_EQ(run_velmoro({"C", uploads_dir()}), 0);
  EXPECT_NE(log_text().find("ERROR: More than 40 files!  Processing first 40.\r\n"),
            std::string::npos);
  EXPECT_TRUE(host_exists(uploads_dir() + "/F141.ZIP"));
  // 17 lines a screen: files 40..24, 23..7, then 6..1 on the last screen.
  for (int line = 0; line < 6; ++line) {
    EXPECT_EQ(row(6 + line).substr(0, 8), "F" + std::to_string(106 - line) + ".ZIP");
  }
  EXPECT_EQ(row(12), "............");
  EXPECT_FALSE(host_exists(board("WORK")));
}

TEST_F(DriverTest, TheTableRedrawsAfterSeventeenLinesInScreenModeOnly) {
  for (int i = 1; i <= 18; ++i) add_upload("G" + std::to_string(100 + i) + ".ZIP");
  run_velmoro({"C", uploads_dir()});
  EXPECT_EQ(row(6).substr(0, 8), "G101.ZIP");
  EXPECT_EQ(row(7), "............");
  EXPECT_EQ(run_state.status_row, 7);

  screen_reset();
  run_state = RunState{};
  run_velmoro({"N", uploads_dir()});
  EXPECT_EQ(run_state.status_row, 6) << "plain mode only advances on failures";
  EXPECT_EQ(row(5), "") << "plain mode prints the heading instead";
  EXPECT_EQ(row(6).substr(16, 2), "OK");
}

// Names DOS could not hold never reach a tool and are never deleted for their name: held
// under either failed action, a second name that DOS cannot tell from a held one under a
// free name, each with its log entry; the upload with a sound name is processed as usual.
TEST_F(DriverTest, NamesDosCannotHoldAreHeldAndLogged) {
  for (const char* action : {"A", "B"}) {
    SCOPED_TRACE(action);
    fs::remove_all(uploads_dir());
    fs::remove_all(board("FAILED"));
    fs::create_directories(uploads_dir());
    fs::create_directories(board("FAILED"));
    fs::remove(board("velmoro.log"));
    add_upload("GOOD.ZIP");
    add_upload("my file.zip");
    add_upload("LONGNAME9.ZIP");
    add_upload("A.B.ZIP");
    add_upload("Twin.zip", "lower");
    add_upload("TWIN.ZIP", "upper");
    settings().failed_action = action;
    write_config();
    run_state = RunState{};
    EXPECT_EQ(run_velmoro({"C", uploads_dir()}), 0);
    EXPECT_EQ(list_dir(uploads_dir()), std::vector<std::string>{"GOOD.ZIP"});
    EXPECT_EQ(list_dir(board("FAILED")),
              (std::vector<std::string>{"A.B.ZIP", "LONGNAME9.ZIP", "TWIN.ZIP", "Twin.001",
                                        "my file.zip"}));
    EXPECT_EQ(read_file(board("FAILED/TWIN.ZIP")), "upper");
    EXPECT_EQ(read_file(board("FAILED/Twin.001")), "lower");
    for (const char* name : {"my file.zip", "LONGNAME9.ZIP", "A.B.ZIP", "Twin.zip", "TWIN.ZIP"}) {
      EXPECT_NE(log_text().find(std::string("ERROR: Upload name not valid under DOS: ") + name +
                                "\r\n"),
                std::string::npos)
          << name;
      EXPECT_NE(log_text().find(std::string(" uploaded the file ") + name +
                                "\r\n   Integrity-FAIL     Virus test-SKIPPED  "
                                "Conversion-SKIPPED  Final-MOVED\r\n"),
                std::string::npos)
          << name << "\n" << log_text();
    }
    EXPECT_NE(log_text().find("ERROR: The holding directory already holds Twin.zip; the file "
                              "was held as Twin.001.\r\n"),
              std::string::npos)
        << log_text();
    EXPECT_EQ(row(6).substr(0, 8), "GOOD.ZIP");
    EXPECT_EQ(row(7), "............");
  }
}

// An upload named with backslashes would, split as a DOS path through a directory of the
// upload directory, name the board's own files: it is held where it is, and nothing of the
// board changes under either failed action.
TEST_F(DriverTest, AnUploadNamedLikeAPathLeavesTheBoardUnchanged) {
  write_file(board("FAILED/HELD.ZIP"), "held before");
  fs::create_directories(uploads_dir() + "/SUB");
  const std::vector<std::string> names = {"SUB\\..\\..\\velmoro.cfg",
                                          "SUB\\..\\..\\FAILED\\HELD.ZIP",
                                          "SUB\\..\\..\\reject.dat"};
  for (const char* action : {"A", "B"}) {
    SCOPED_TRACE(action);
    settings().failed_action = action;
    settings().mail_reports = "Y";
    settings().mail_to_1 = "SYSOP";
    settings().mail_to_2 = "NONE";
    install_fake_tool(board("tools"), "slmail.exe");
    write_config();
    std::string cfg = read_file(board("velmoro.cfg"));
    std::string reject = read_file(board("reject.dat"));
    for (const std::string& name : names) add_upload(name, "caller's " + name);
    fs::remove(board("velmoro.log"));
    run_state = RunState{};
    EXPECT_EQ(run_velmoro({"C", uploads_dir()}), 0);
    EXPECT_EQ(read_file(board("velmoro.cfg")), cfg);
    EXPECT_EQ(read_file(board("reject.dat")), reject);
    EXPECT_EQ(list_dir(board("FAILED")), std::vector<std::string>{"HELD.ZIP"});
    EXPECT_EQ(read_file(board("FAILED/HELD.ZIP")), "held before");
    for (const std::string& name : names) {
      EXPECT_EQ(read_file(uploads_dir() + "/" + name), "caller's " + name);
      EXPECT_NE(log_text().find(" uploaded the file " + name + "\r\n   Integrity-FAIL     "
                                "Virus test-SKIPPED  Conversion-SKIPPED  Final-KEPT\r\n"),
                std::string::npos)
          << name << "\n" << log_text();
    }
    EXPECT_NE(read_file(board("velmoro.slm"))
                  .find(R"(\lrERROR: The file could not be moved to the holding directory; it was left where it was.\no)"),
              std::string::npos);
  }
}

TEST_F(DriverTest, HiddenFilesAndDirectoriesAreNotUploads) {
  add_upload(".hidden");
  fs::create_directories(uploads_dir() + "/SUBDIR");
  EXPECT_EQ(run_velmoro({"C", uploads_dir()}), 0);
  EXPECT_EQ(row(6).substr(0, 8), "NO_FILES");
  EXPECT_TRUE(host_exists(uploads_dir() + "/.hidden"));
}

TEST_F(DriverTest, ALeftOverWorkDirectoryIsEmptied) {
  write_file(board("WORK/OLD.TXT"), "x");
  ASSERT_TRUE(mark_work_dir(board("WORK")));
  write_file(board("WORK/SUB/INNER.TXT"), "x");
  add_upload("ONE.ZIP");
  EXPECT_EQ(run_velmoro({"C", uploads_dir()}), 0);
  EXPECT_FALSE(host_exists(board("WORK")));
}

TEST_F(DriverTest, AFailedRePackInTheTargetFormatIsShownAsAFailure) {
  settings().conversion_letter = "C";
  write_config();
  write_file(board("remove.dat"), "OTHERBBS\r\nEND\r\n");
  install_fake_tool(board("tools"), "recom.exe");
  script_fake_tool_files(dir_.path(), "pkunzip.exe", {{"GAME.EXE", "x"}, {"OTHERBBS.TXT", "ad"}});
  script_fake_tool(dir_.path(), "pkzip.exe", {"4"});
  add_upload("GAME.ZIP");
  EXPECT_EQ(run_velmoro({"C", uploads_dir()}), 0);
  EXPECT_EQ(row(6).substr(42, 6), "FAILED");
  EXPECT_EQ(row(6).substr(67, 6), "FAILED");
  for (const std::string& call : fake_tool_calls(dir_.path())) {
    EXPECT_EQ(call.find("recom.exe"), std::string::npos) << "no comment on a failed re-pack";
  }
}

TEST_F(DriverTest, InPlainModeOnlyFailuresFillTheTableSoTheRedrawComesLater) {
  // Five uploads pass, then seventeen fail their test, then one more passes.
  std::vector<std::string> codes(5, "0");
  codes.insert(codes.end(), 17, "3");
  codes.push_back("0");
  for (const char* mode : {"C", "N"}) {
    SCOPED_TRACE(mode);
    fs::remove(board("calls"));
    fs::remove(board("codes"));
    fs::remove(board("count.pkunzip.exe"));
    script_fake_tool(dir_.path(), "pkunzip.exe", codes);
    for (int i = 1; i <= 23; ++i) add_upload("H" + std::to_string(100 + i) + ".ZIP");
    run_state = RunState{};
    screen_reset();
    EXPECT_EQ(run_velmoro({mode, uploads_dir()}), 0);
    // Screen mode: the 18th line starts a new table, six lines on it. Plain mode: the
    // 17th failure fills it and the last upload starts the new one without a failure.
    EXPECT_EQ(run_state.status_row, std::string(mode) == "C" ? 12 : 6);
  }
}

namespace {

// What the board does to reach one case of an upload that could not be checked.
enum class Unchecked { NOT_MADE, SCAN, NAV, GIF, NAME };

struct UncheckedCase {
  const char* what;
  Unchecked kind;
  std::vector<std::string> names;  // the uploads, all held
  int code;                        // the scripted tool's exit code, where a tool runs
  const char* cells;               // the log entry's cells before Final-
  std::string reason;              // the report's line saying why it was not passed
};

const char* const NOT_TESTED_CELLS =
    "Integrity-FAIL     Virus test-SKIPPED  Conversion-SKIPPED  Final-";
const char* const NOT_SCANNED_CELLS =
    "Integrity-OK       Virus test-FAIL     Conversion-SKIPPED  Final-";

std::string report_line(const std::string& text) { return text + "\r\n\r\n"; }

const std::string SCAN_NOT_DONE =
    report_line(R"(\lrThe virus scan did not complete; the file was not passed.\no)");
const std::string PICTURE_NOT_DONE =
    report_line(R"(\lrThe picture could not be tested; the file was not passed.\no)");

const UncheckedCase UNCHECKED_CASES[] = {
    {"archiver's tool missing (120)", Unchecked::NOT_MADE, {"GAME.ZIP"}, 120, NOT_TESTED_CELLS,
     report_line(
         R"(\lrThe archive could not be tested on this system; the file was not passed.\no)")},
    // SCAN 2 is also what the ClamAV stand-in gives when it has no signatures at all.
    {"SCAN 2", Unchecked::SCAN, {"GAME.ZIP"}, 2, NOT_SCANNED_CELLS,
     report_line(R"(\lrSCAN quit with an unknown error.\no)") + SCAN_NOT_DONE},
    {"NAV 0", Unchecked::NAV, {"GAME.ZIP"}, 0, NOT_SCANNED_CELLS, SCAN_NOT_DONE},
    {"NAV 1", Unchecked::NAV, {"GAME.ZIP"}, 1, NOT_SCANNED_CELLS,
     report_line(R"(\lr***A virus was detected in memory!!!***.\no)") + SCAN_NOT_DONE},
    {"NAV 255", Unchecked::NAV, {"GAME.ZIP"}, 255, NOT_SCANNED_CELLS,
     report_line(R"(\lrVirus scan not completed.\no)") + SCAN_NOT_DONE},
    {"GIFTEST 5", Unchecked::GIF, {"PIC.GIF"}, 5, NOT_TESTED_CELLS,
     report_line(R"(\lrGIF was not found or an invalid option was given.\no)") +
         PICTURE_NOT_DONE},
    {"GIFTEST 255", Unchecked::GIF, {"PIC.GIF"}, 255, NOT_TESTED_CELLS,
     report_line(R"(\lrGIFTest experienced an unknown error.\no)") + PICTURE_NOT_DONE},
    {"a name with a blank", Unchecked::NAME, {"my file.zip"}, 0, NOT_TESTED_CELLS,
     report_line(R"(\lrThe file's name is not a DOS name; the file was not passed.\no)")},
    {"a long name", Unchecked::NAME, {"LONGNAME9.ZIP"}, 0, NOT_TESTED_CELLS,
     report_line(R"(\lrThe file's name is not a DOS name; the file was not passed.\no)")},
    // High bytes are DOS characters: a UTF-8 name fails where its bytes overrun 8.3.
    {"a UTF-8 name", Unchecked::NAME, {"\xC3\x9C" "bersicht.zip"}, 0, NOT_TESTED_CELLS,
     report_line(R"(\lrThe file's name is not a DOS name; the file was not passed.\no)")},
    {"two names DOS cannot tell apart", Unchecked::NAME, {"TWIN.ZIP", "twin.zip"}, 0,
     NOT_TESTED_CELLS,
     report_line(
         R"(\lrDOS cannot tell the file's name from another upload's; the file was not passed.\no)")},
};

// The board's settings for a case: the tool that answers with the case's code.
void arrange_unchecked(BoardTest& t, const UncheckedCase& c) {
  std::string tools = t.board("tools");
  switch (c.kind) {
    case Unchecked::NOT_MADE:
      script_fake_tool(t.board(""), "pkunzip.exe", {std::to_string(c.code)});
      break;
    case Unchecked::SCAN:
    case Unchecked::NAV: {
      std::string scanner = c.kind == Unchecked::SCAN ? "scan.exe" : "nav.exe";
      install_fake_tool(tools, scanner);
      t.settings().scanner_path = t.board("tools/" + scanner);
      t.settings().scanner_params = "NONE";
      script_fake_tool(t.board(""), scanner, {std::to_string(c.code)});
      break;
    }
    case Unchecked::GIF:
      install_fake_tool(tools, "giftest.exe");
      script_fake_tool(t.board(""), "giftest.exe", {std::to_string(c.code)});
      break;
    case Unchecked::NAME:
      break;
  }
}

// A picture with a sound header: 320x200, 256 colours.
std::string sound_gif() {
  std::string bytes("GIF89a\x40\x01\xC8\x00\xF7", 11);
  bytes.resize(800, '\0');
  return bytes;
}

}  // namespace

// An upload that could not be checked is never passed, never deleted and never left where
// callers are offered it: under either failed action it ends in the holding directory, byte
// for byte, with its log entry and report; only a holding directory that cannot take it
// keeps it in the upload directory, and the log and the report say so.
TEST_F(DriverTest, UploadsThatCouldNotBeCheckedAreHeldUnderEitherFailedAction) {
  const struct {
    const char* action;
    bool holding_usable;
  } boards[] = {{"A", true}, {"B", true}, {"A", false}, {"B", false}};
  for (const auto& b : boards) {
    for (const UncheckedCase& c : UNCHECKED_CASES) {
      SCOPED_TRACE(std::string(c.what) + ", failed action " + b.action +
                   (b.holding_usable ? "" : ", no holding directory"));
      fs::remove_all(uploads_dir());
      fs::remove_all(board("FAILED"));
      fs::create_directories(uploads_dir());
      if (b.holding_usable) fs::create_directories(board("FAILED"));
      for (const char* file : {"velmoro.log", "velmoro.slm", "codes", "calls"}) {
        fs::remove(board(file));
      }
      for (const fs::directory_entry& entry : fs::directory_iterator(dir_.path())) {
        if (entry.path().filename().string().rfind("count.", 0) == 0) fs::remove(entry.path());
      }
      settings() = board_config_;
      settings().failed_action = b.action;
      settings().scanner_path = "NONE";
      settings().mail_reports = "Y";
      settings().mail_to_1 = "SYSOP";
      settings().mail_to_2 = "NONE";
      install_fake_tool(board("tools"), "slmail.exe");
      arrange_unchecked(*this, c);
      write_config();
      std::map<std::string, std::string> bytes;
      for (const std::string& name : c.names) {
        bytes[name] = c.kind == Unchecked::GIF ? sound_gif() : "sound upload of " + name;
        add_upload(name, bytes[name]);
      }
      run_state = RunState{};

      EXPECT_EQ(run_velmoro({"N", uploads_dir(), "JOHN_DOE"}), 0);

      std::string log = log_text();
      std::string held_dir = b.holding_usable ? board("FAILED") : uploads_dir();
      std::vector<std::string> names = c.names;
      std::sort(names.begin(), names.end());
      if (c.names.size() == 2 && b.holding_usable) names.back() = "twin.001";
      EXPECT_EQ(list_dir(held_dir), names);
      if (b.holding_usable) {
        EXPECT_EQ(list_dir(uploads_dir()), std::vector<std::string>{});
      }
      if (!b.holding_usable) {
        EXPECT_FALSE(host_exists(board("FAILED")));
      }
      for (size_t i = 0; i < names.size(); ++i) {
        std::string original = c.names.size() == 2 ? c.names[i] : names[i];
        EXPECT_EQ(read_file(held_dir + "/" + names[i]), bytes[original]) << names[i];
      }
      const char* word = b.holding_usable ? "MOVED" : "KEPT";
      for (const std::string& name : c.names) {
        EXPECT_NE(log.find(" uploaded the file " + name +
                           "\r\n   " + c.cells + word + "\r\n"),
                  std::string::npos)
            << name << "\n" << log;
      }
      if (c.kind == Unchecked::NAME) {
        for (const std::string& name : c.names) {
          EXPECT_NE(log.find("ERROR: Upload name not valid under DOS: " + name + "\r\n"),
                    std::string::npos)
              << log;
        }
      }
      if (!b.holding_usable) {
        EXPECT_NE(log.find("ERROR: Could not move " + c.names.back() + " to the holding directory " +
                           board("FAILED") + "!  The file was left where it was.\r\n"),
                  std::string::npos)
            << log;
      }
      std::string report = read_file(board("velmoro.slm"));
      std::string verdict =
          b.holding_usable
              ? report_line(R"(\whFile has been \lrMOVED\wh.\no)")
              : report_line(R"(\lrERROR: The file could not be moved to the holding directory; it was left where it was.\no)") +
                    report_line(R"(\whFile was \yeKEPT\wh in the upload directory, not passed.\no)");
      EXPECT_NE(report.find(c.reason), std::string::npos) << report;
      EXPECT_EQ(report.substr(report.size() - std::min(report.size(), verdict.size())), verdict)
          << report;
      EXPECT_EQ(report.find("passed all tests"), std::string::npos) << report;
    }
  }
}
