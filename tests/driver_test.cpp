// Runs of velmoro on a temporary board: the command line, the status screen, the upload
// listing and the end of the run.
#include <filesystem>

#include "common/work_dir_place.hpp"
#include "platform/clock.hpp"
#include "platform/screen.hpp"
#include "tests/board_fixture.hpp"
#include "velmoro/run/run_state.hpp"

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
  EXPECT_EQ(config.mail_to_1, "THE SYSOP");
  run_state = RunState{};
  run_velmoro({"C", uploads_dir()});
  EXPECT_EQ(run_state.user_name, "SOME USER");
  run_state = RunState{};
  run_velmoro({"C", uploads_dir(), std::string(60, 'J')});
  EXPECT_EQ(run_state.user_name, std::string(48, 'J')) << "a long name is cut to its buffer";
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

TEST_F(DriverTest, NamesDosCannotHoldAreDisposedOfAndLogged) {
  add_upload("GOOD.ZIP");
  add_upload("my file.zip");
  add_upload("LONGNAME9.ZIP");
  add_upload("A.B.ZIP");
  add_upload("Twin.zip");
  add_upload("TWIN.ZIP");
  settings().failed_action = "B";
  write_config();
  EXPECT_EQ(run_velmoro({"C", uploads_dir()}), 0);
  EXPECT_EQ(list_dir(uploads_dir()), std::vector<std::string>{"GOOD.ZIP"});
  EXPECT_EQ(list_dir(board("FAILED")),
            (std::vector<std::string>{"A.B.ZIP", "LONGNAME9.ZIP", "TWIN.ZIP", "Twin.zip",
                                      "my file.zip"}));
  for (const char* name : {"my file.zip", "LONGNAME9.ZIP", "A.B.ZIP", "Twin.zip", "TWIN.ZIP"}) {
    EXPECT_NE(log_text().find(std::string("ERROR: Upload name not valid under DOS: ") + name +
                              "\r\n"),
              std::string::npos)
        << name;
  }
  EXPECT_EQ(row(6).substr(0, 8), "GOOD.ZIP");
  EXPECT_EQ(row(7), "............");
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
