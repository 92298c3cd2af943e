// Testing archives with their own archivers, in place or by unpacking into the work
// directory: the command lines, the exit statuses and what becomes of a failed upload.
#include <filesystem>

#include "common/config.hpp"
#include "platform/ascii_case.hpp"
#include "platform/screen.hpp"
#include "tests/support/board_fixture.hpp"
#include "tests/support/test_support.hpp"
#include "velmoro/archive/archive_kind.hpp"
#include "velmoro/archive/integrity.hpp"
#include "velmoro/state/run_state.hpp"

namespace fs = std::filesystem;

namespace {

enum Stage { IN_PLACE, UNPACKING };

const char* const ARCHIVERS[] = {"lha.exe", "pak.exe", "zoo.exe", "pkunpak.exe", "tdcheck.exe",
                                 "sqz.exe"};

// A board with every archiver installed and velmoro.cfg loaded as velmoro loads it.
class IntegrityTest : public BoardTest {
 public:
  void SetUp() override {
    BoardTest::SetUp();
    for (const char* tool : ARCHIVERS) install_fake_tool(board("tools"), tool);
    settings().mail_reports = "Y";
    initial_settings_ = settings();
    load_settings();
  }
  // The board as set up, with an empty work directory, for the next case of a table.
  void fresh_board() {
    settings() = initial_settings_;
    run_state = RunState{};
    screen_reset();
    for (const std::string& name : list_dir(dir_.path())) {
      bool record = name == "calls" || name == "codes" || name.rfind("count.", 0) == 0 ||
                    name.rfind("files.", 0) == 0;
      if (record || name == "velmoro.slm" || name == "velmoro.log") fs::remove(board(name));
    }
    fs::remove_all(board("WORK"));
    fs::create_directories(board("WORK"));
    run_state.work_dir_owned = true;  // as create_work_dir leaves it
    for (const std::string& name : list_dir(board("FAILED"))) fs::remove(board("FAILED/" + name));
  }
  // Puts the upload in place and names it as the driver does; returns its lower-cased path.
  std::string upload(const std::string& name) {
    add_upload(name, "caller's data");
    std::string path = run_state.upload_dir + name;
    identify_archive_kind(path);
    return path;
  }
  int run_stage(Stage stage, const std::string& path, const std::string& name) {
    return stage == IN_PLACE ? test_archive_integrity(path, name) : extract_archive(path, name);
  }
  // A call as the fake tool records it, from a pattern such as "arj.exe|e|-y|P|W": the
  // first word names a tool in tools/, P is the upload's path, W the work directory.
  std::string expected_call(const std::string& pattern, const std::string& path) {
    std::string call;
    size_t start = 0;
    for (bool first = true; start <= pattern.size(); first = false) {
      size_t bar = pattern.find('|', start);
      if (bar == std::string::npos) bar = pattern.size();
      std::string word = pattern.substr(start, bar - start);
      if (first && word != "velswap.exe") word = board("tools/" + word);
      if (word == "P") word = path;
      if (word == "W") word = config.work_dir;
      if (word == "W\\") word = config.work_dir + "\\";
      call += (first ? "" : "|") + word;
      start = bar + 1;
    }
    return call;
  }
  std::vector<std::string> expected_calls(const std::vector<std::string>& patterns,
                                          const std::string& path) {
    std::vector<std::string> calls;
    for (const std::string& pattern : patterns) calls.push_back(expected_call(pattern, path));
    return calls;
  }
  std::vector<std::string> calls() { return fake_tool_calls(dir_.path()); }
  std::string report() { return read_file(board("velmoro.slm")); }
  Config initial_settings_;
};

std::string tool_of(const std::string& pattern) { return pattern.substr(0, pattern.find('|')); }

const std::string DECOMPRESSED =
    "\\whFile was decompressed successfully/integrity was okay.\\no\r\n\r\n";
const std::string CRC_ERROR = "\\lrCRC or other unknown error occurred.\\no\r\n\r\n";
const std::string NOT_TESTED =
    "\\lrThe archive could not be tested on this system; the file was not passed.\\no\r\n\r\n";

}  // namespace

TEST_F(IntegrityTest, CommandLinesOfEachKind) {
  struct Case {
    const char* upload;
    std::vector<std::string> test;     // testing in place
    std::vector<std::string> extract;  // unpacking
    bool unpacks;                      // members land in the work directory
  };
  const Case cases[] = {
      {"GAME.ARJ", {"arj.exe|t|P"}, {"arj.exe|e|-y|P|W"}, true},
      {"GAME.LZH", {"lha.exe|t|-m|/n2|P"}, {"lha.exe|t|-m|/n2|P", "lha.exe|e|/n2|P|W\\"}, true},
      {"GAME.PAK", {"pak.exe|T|P"}, {"pak.exe|E|/WA|P|W"}, true},
      // Nothing unpacks an SDN archive; it is tested rather than passed untested.
      {"GAME.SDN", {"pak.exe|T|P"}, {"pak.exe|T|P"}, false},
      // ZOO names no directory: it unpacks into the work directory by running there.
      {"GAME.ZOO", {"zoo.exe|-test|P"}, {"zoo.exe|-extract|P"}, true},
      {"GAME.ARC", {"pkunpak.exe|-t|P"}, {"pkunpak.exe|P|W"}, true},
      {"GAME.ZIP", {"pkunzip.exe|-t|P"}, {"pkunzip.exe|-o|P|W"}, true},
      {"DISK.TD0", {"tdcheck.exe|P"}, {"tdcheck.exe|P"}, false},
      {"GAME.SQZ",
       {"velswap.exe", "sqz.exe|t|P", "velswap.exe"},
       {"velswap.exe", "sqz.exe|e|P|W\\", "velswap.exe"},
       true},
      {"PIC.GIF", {}, {}, false},
  };
  for (const Case& c : cases) {
    for (Stage stage : {IN_PLACE, UNPACKING}) {
      SCOPED_TRACE(std::string(c.upload) + (stage == IN_PLACE ? " in place" : " unpacked"));
      fresh_board();
      load_settings();
      const std::vector<std::string>& patterns = stage == IN_PLACE ? c.test : c.extract;
      if (stage == UNPACKING && c.unpacks) {
        script_fake_tool_files(dir_.path(), tool_of(patterns.back() == "velswap.exe"
                                                        ? patterns[1]
                                                        : patterns.back()),
                               {{"MEMBER.TXT", "member"}});
      }
      std::string path = upload(c.upload);
      EXPECT_EQ(path, lower_ascii(path)) << "the tools get the path in lower case";
      std::string before = fs::current_path().string();
      EXPECT_EQ(run_stage(stage, path, c.upload), 0);
      EXPECT_EQ(calls(), expected_calls(patterns, path));
      EXPECT_EQ(run_state.integrity_result, RESULT_OK);
      EXPECT_EQ(fs::current_path().string(), before);
      EXPECT_EQ(run_state.output_redirected, 0);
      EXPECT_EQ(screen_visible_page(), 0);
      EXPECT_TRUE(host_exists(uploads_dir() + "/" + c.upload));
      EXPECT_EQ(host_exists(board("WORK/MEMBER.TXT")), stage == UNPACKING && c.unpacks);
    }
  }
}

TEST_F(IntegrityTest, ExitStatuses) {
  enum Fate { KEPT, DELETED, MOVED };
  struct Case {
    const char* what;
    const char* upload;
    Stage stage;
    std::vector<std::string> codes;  // of the upload's archiver, call by call
    const char* failed_action;
    int result;
    size_t tool_runs;  // the screen swaps around SQZ included
    std::string report;
    Fate fate;
  };
  const Case cases[] = {
      {"ZIP test passes", "GAME.ZIP", IN_PLACE, {"0"}, "A", 0, 1, DECOMPRESSED, KEPT},
      {"ZIP test fails", "GAME.ZIP", IN_PLACE, {"3"}, "A", 3, 1,
       "\\lrThere was an error in the ZIP archive.\\no\r\n\r\n", DELETED},
      {"ZIP unpacking fails, failed files kept", "GAME.ZIP", UNPACKING, {"51"}, "B", 51, 1,
       "\\lrUnexpected EOF in ZIP file.\\no\r\n\r\n", MOVED},
      {"ARJ unpacking fails", "GAME.ARJ", UNPACKING, {"3"}, "b", 3, 1,
       "\\lrFile had a CRC or header error.\\no\r\n\r\n", MOVED},
      {"LHA test fails: nothing unpacked", "GAME.LZH", UNPACKING, {"1"}, "A", 1, 1,
       "\\lrCRC error occurred, disk space ran out, or files already existed.\\no\r\n\r\n",
       DELETED},
      {"LHA unpacking fails after its test", "GAME.LZH", UNPACKING, {"0", "2"}, "A", 2, 2,
       "\\lrLHA terminated with a fatal error.\\no\r\n\r\n", DELETED},
      {"LHA test and unpacking pass", "GAME.LZH", UNPACKING, {"0", "0"}, "A", 0, 2, DECOMPRESSED,
       KEPT},
      {"SQZ reports damage although the screen swap follows", "GAME.SQZ", UNPACKING, {"28"}, "A",
       28, 3, "\\lrCRC errors in archive.\\no\r\n\r\n", DELETED},
      {"ZOO unpacking fails", "GAME.ZOO", UNPACKING, {"1"}, "A", 1, 1, CRC_ERROR, DELETED},
      {"PAK test fails", "GAME.PAK", IN_PLACE, {"7"}, "A", 7, 1,
       "\\lrA disk error occurred.\\no\r\n\r\n", DELETED},
      {"SDN fails its test when unpacking is asked for", "GAME.SDN", UNPACKING, {"1"}, "A", 1, 1,
       "\\lrFile had a CRC error or the file was not found.\\no\r\n\r\n", DELETED},
      {"TD0 check fails", "DISK.TD0", UNPACKING, {"2"}, "A", 2, 1, CRC_ERROR, DELETED},
      {"TD0 check passes", "DISK.TD0", IN_PLACE, {"0"}, "A", 0, 1,
       "\\whFile passed integrity test successfully.\\no\r\n\r\n", KEPT},
      // An archiver stopped by a signal finished nothing: its test was not made, and the
      // upload is held in the holding directory whatever the failed action.
      {"an archiver ended by Ctrl-C", "GAME.ARC", IN_PLACE, {"INT"}, "A", 120, 1, NOT_TESTED, MOVED},
      {"an archiver ended by SIGTERM, failed files kept", "GAME.ZIP", UNPACKING, {"TERM"}, "B", 120,
       1, NOT_TESTED, MOVED},
      // The archiver could not judge the archive here: never passed, never deleted, held in
      // the holding directory whatever the failed action.
      {"ZIP test not made", "GAME.ZIP", IN_PLACE, {"120"}, "A", 120, 1, NOT_TESTED, MOVED},
      {"ARJ unpacking not made, failed files kept", "GAME.ARJ", UNPACKING, {"120"}, "B", 120, 1,
       NOT_TESTED, MOVED},
      {"LHA unpacking not made after its test", "GAME.LZH", UNPACKING, {"0", "120"}, "A", 120, 2,
       NOT_TESTED, MOVED},
      {"ZOO test not made: not a CRC error", "GAME.ZOO", IN_PLACE, {"120"}, "A", 120, 1, NOT_TESTED,
       MOVED},
      {"SQZ cannot be tested here", "GAME.SQZ", UNPACKING, {"120"}, "A", 120, 3, NOT_TESTED, MOVED},
      {"TD0 check not made", "DISK.TD0", IN_PLACE, {"120"}, "b", 120, 1, NOT_TESTED, MOVED},
  };
  const char* tool_names[][2] = {{"GAME.ZIP", "pkunzip.exe"}, {"GAME.ARJ", "arj.exe"},
                                 {"GAME.LZH", "lha.exe"},     {"GAME.SQZ", "sqz.exe"},
                                 {"GAME.ZOO", "zoo.exe"},     {"GAME.PAK", "pak.exe"},
                                 {"GAME.SDN", "pak.exe"},     {"DISK.TD0", "tdcheck.exe"},
                                 {"GAME.ARC", "pkunpak.exe"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh_board();
    settings().failed_action = c.failed_action;
    load_settings();
    std::string tool_name;
    for (const auto& [upload, tool] : tool_names) {
      if (std::string(upload) == c.upload) script_fake_tool(dir_.path(), tool_name = tool, c.codes);
    }
    std::string path = upload(c.upload);
    const int16_t untouched = 7;
    run_state.final_result = run_state.integrity_result = untouched;
    run_state.virus_result = run_state.conversion_result = untouched;
    std::string before = fs::current_path().string();
    EXPECT_EQ(run_stage(c.stage, path, c.upload), c.result);
    EXPECT_EQ(calls().size(), c.tool_runs);
    bool failed = c.result != 0;
    // A failed stage adds the last line its tool wrote on standard error; around SQZ that
    // is the stand-in screen swap's, which runs last.
    if (tool_name == "sqz.exe") tool_name = "velswap.exe";
    EXPECT_EQ(report(), c.report + (failed ? reason_line(tool_name + " wrote to standard error") : ""));
    EXPECT_EQ(fs::current_path().string(), before);
    EXPECT_EQ(run_state.integrity_result, failed ? RESULT_FAILED : RESULT_OK);
    EXPECT_EQ(run_state.final_result, failed ? int16_t{RESULT_FAILED} : untouched);
    EXPECT_EQ(run_state.virus_result, failed ? int16_t{RESULT_SKIPPED} : untouched);
    EXPECT_EQ(run_state.conversion_result, failed ? int16_t{RESULT_SKIPPED} : untouched);
    EXPECT_EQ(host_exists(uploads_dir() + "/" + c.upload), c.fate == KEPT);
    EXPECT_EQ(read_file(board("FAILED/") + c.upload), c.fate == MOVED ? "caller's data" : "");
  }
}

// An archive that could not be tested here is held back in the holding directory under
// either failed action, and the log says why; only a holding directory that cannot take it
// leaves it in the upload directory, and the log says that too.
TEST_F(IntegrityTest, AnArchiveThatCouldNotBeTestedIsHeldBackNotDeleted) {
  const std::string not_tested =
      "ERROR: GAME.ZIP could not be tested on this system; the file was not passed.\r\n";
  for (const char* action : {"A", "B"}) {
    for (bool usable : {true, false}) {
      for (Stage stage : {IN_PLACE, UNPACKING}) {
        SCOPED_TRACE(std::string(action) + (usable ? " usable" : " missing") +
                     (stage == IN_PLACE ? " in place" : " unpacked"));
        fresh_board();
        settings().failed_action = action;
        if (!usable) settings().failed_dir = board("NOWHERE");
        load_settings();
        script_fake_tool(dir_.path(), "pkunzip.exe", {"120"});
        std::string path = upload("GAME.ZIP");
        EXPECT_EQ(run_stage(stage, path, "GAME.ZIP"), 120);
        EXPECT_EQ(run_state.upload_kept, usable ? 0 : 1);
        EXPECT_EQ(run_state.upload_moved, usable ? 1 : 0);
        EXPECT_EQ(read_file(uploads_dir() + "/GAME.ZIP"), usable ? "" : "caller's data");
        EXPECT_EQ(read_file(board("FAILED/GAME.ZIP")), usable ? "caller's data" : "");
        EXPECT_FALSE(host_exists(board("NOWHERE")));
        std::string kept = "ERROR: Could not move GAME.ZIP to the holding directory " +
                           board("NOWHERE") + "!  The file was left where it was.\r\n";
        const std::string reason = "ERROR: GAME.ZIP: pkunzip.exe wrote to standard error\r\n";
        EXPECT_EQ(read_file(board("velmoro.log")), not_tested + reason + (usable ? "" : kept));
        EXPECT_EQ(report(), NOT_TESTED + reason_line("pkunzip.exe wrote to standard error"));
      }
    }
  }
}

TEST_F(IntegrityTest, StatusLineTextsAfterEachStage) {
  struct Case {
    Stage stage;
    int16_t display_mode;
    const char* status_line;
    std::string shown;
  };
  const Case cases[] = {
      {IN_PLACE, DISPLAY_SCREEN, "Y", "Archive integrity testing done."},
      {UNPACKING, DISPLAY_SCREEN, "y", "Archive testing/decompression done."},
      {IN_PLACE, DISPLAY_PLAIN, "Y", ""},
      {UNPACKING, DISPLAY_SCREEN, "N", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    fresh_board();
    settings().status_line = c.status_line;
    load_settings();
    run_state.display_mode = c.display_mode;
    std::string path = upload("GAME.ZIP");
    run_stage(c.stage, path, "GAME.ZIP");
    EXPECT_EQ(row(24), c.shown.empty() ? "" : std::string(8, ' ') + c.shown);
  }
}

TEST_F(IntegrityTest, WithoutMailingNothingIsReported) {
  fresh_board();
  settings().mail_reports = "N";
  load_settings();
  script_fake_tool(dir_.path(), "pkunzip.exe", {"3"});
  std::string path = upload("GAME.ZIP");
  EXPECT_EQ(extract_archive(path, "GAME.ZIP"), 3);
  EXPECT_FALSE(host_exists(board("velmoro.slm")));
  EXPECT_FALSE(host_exists(uploads_dir() + "/GAME.ZIP"));
}

TEST_F(IntegrityTest, AFailedUploadThatCannotBeDeletedEndsTheRun) {
  struct Case {
    Stage stage;
    std::string second_line;
    std::string logged;
  };
  const Case cases[] = {
      {IN_PLACE, "After integrity test.",
       "ERROR: Attempt to delete file failed!  After integ test."},
      {UNPACKING, "After decompression/testing.",
       "ERROR: Attempt to delete file failed!  After decomp/testing."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.second_line);
    fresh_board();
    load_settings();
    script_fake_tool(dir_.path(), "arj.exe", {"1"});
    std::string path = upload("GAME.ARJ");
    fs::permissions(uploads_dir() + "/GAME.ARJ", fs::perms::owner_read);  // DOS will not delete it
    EXPECT_EQ(ends_run([&] { run_stage(c.stage, path, "GAME.ARJ"); }), 1);
    EXPECT_EQ(row(1), "ERROR: Attempt to delete file failed!");
    EXPECT_EQ(attr(1, 1), 12 | 0x80) << "light red, blinking";
    EXPECT_EQ(row(2), c.second_line);
    EXPECT_EQ(attr(2, 1), 15);
    EXPECT_EQ(cursor_row(), 4);
    EXPECT_EQ(log_text(), "ERROR: GAME.ARJ: arj.exe wrote to standard error\r\n" + c.logged + "\r\n");
    EXPECT_EQ(run_state.output_redirected, 0);
    EXPECT_FALSE(host_exists(board("WORK"))) << "the error exit removes the work directory";
    fs::permissions(uploads_dir() + "/GAME.ARJ", fs::perms::owner_all);
  }
}

TEST_F(IntegrityTest, AnArchiverThatCannotStartEndsTheRunNamingIt) {
  struct Case {
    const char* upload;
    Stage stage;
    const char* tool;
    const char* name;
  };
  const Case cases[] = {
      {"GAME.ARJ", IN_PLACE, "arj.exe", "ARJ.EXE"},
      {"GAME.LZH", UNPACKING, "lha.exe", "LHA.EXE"},
      {"GAME.SDN", IN_PLACE, "pak.exe", "PAK.EXE"},
      {"GAME.ZOO", UNPACKING, "zoo.exe", "ZOO.EXE"},
      {"GAME.ARC", UNPACKING, "pkunpak.exe", "PKUNPAK.EXE"},
      {"GAME.ZIP", IN_PLACE, "pkunzip.exe", "PKUNZIP.EXE"},
      {"DISK.TD0", UNPACKING, "tdcheck.exe", "TDCHECK.EXE"},
      {"GAME.SQZ", IN_PLACE, "sqz.exe", "SQZ.EXE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.upload);
    fresh_board();
    load_settings();
    std::string path = upload(c.upload);
    fs::remove(board("tools/") + c.tool);
    std::string before = fs::current_path().string();
    EXPECT_EQ(ends_run([&] { run_stage(c.stage, path, c.upload); }), 1);
    EXPECT_EQ(row(1), std::string("ERROR: Execution of ") + c.name + " failed!");
    EXPECT_EQ(log_text(), std::string("ERROR: Execution of ") + c.name +
                              " failed!  Execution terminated!\r\n"
                              "May not exist or has wrong path in VELSETUP.\r\n");
    EXPECT_TRUE(host_exists(uploads_dir() + "/" + c.upload)) << "the upload stays where it is";
    EXPECT_EQ(fs::current_path().string(), before);
    install_fake_tool(board("tools"), c.tool);
  }
}

TEST_F(IntegrityTest, AFailedTestInARunTakesTheFailedCellsInBothModes) {
  for (const char* mode : {"C", "N"}) {
    SCOPED_TRACE(mode);
    fresh_board();
    settings().failed_action = "B";
    settings().mail_reports = "N";
    write_config();
    fs::remove_all(board("WORK"));
    script_fake_tool(dir_.path(), "pkunzip.exe", {"3"});
    add_upload("GAME.ZIP", "caller's data");
    EXPECT_EQ(run_velmoro({mode, uploads_dir()}), 0);
    EXPECT_EQ(calls(), std::vector<std::string>{board("tools/pkunzip.exe") + "|-t|" +
                                                lower_ascii(uploads_dir() + "\\game.zip")});
    EXPECT_EQ(row(6).substr(14, 6), "FAILED");
    EXPECT_EQ(row(6).substr(67, 6), "FAILED");
    EXPECT_EQ(attr(6, 15), 12);
    EXPECT_EQ(read_file(board("FAILED/GAME.ZIP")), "caller's data");
    EXPECT_TRUE(list_dir(uploads_dir()).empty());
  }
}

TEST_F(IntegrityTest, ARunThatNeedsTheMembersUnpacksTheUpload) {
  fresh_board();
  settings().use_desc_sdi = "Y";
  settings().mail_reports = "N";
  write_config();
  fs::remove_all(board("WORK"));
  add_upload("GAME.ZIP", "caller's data");
  EXPECT_EQ(run_velmoro({"C", uploads_dir()}), 0);
  std::string work = board("WORK");
  EXPECT_EQ(calls(), std::vector<std::string>{board("tools/pkunzip.exe") + "|-o|" +
                                              lower_ascii(uploads_dir() + "\\game.zip") + "|" +
                                              work});
  EXPECT_EQ(row(6).substr(16, 2), "OK");
  EXPECT_EQ(row(6).substr(27, 21), "SKIPPED       SKIPPED");
  EXPECT_TRUE(host_exists(uploads_dir() + "/GAME.ZIP"));
}
