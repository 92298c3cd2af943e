// Running tools, the junk files, the work directory and the disposal of failed uploads.
#include <cstdio>
#include <filesystem>

#include "common/show_text.hpp"
#include "platform/clock.hpp"
#include "platform/screen.hpp"
#include "tests/support/board_fixture.hpp"
#include "tests/support/test_support.hpp"
#include "velmoro/driver/config_load.hpp"
#include "velmoro/state/console.hpp"
#include "velmoro/state/run_state.hpp"
#include "velmoro/tools/dispose.hpp"
#include "velmoro/tools/redirection.hpp"
#include "velmoro/tools/tool_runner.hpp"
#include "velmoro/tools/work_dir.hpp"

namespace fs = std::filesystem;

namespace {

// A board whose settings are loaded as velmoro would, without running the pipeline.
class ToolsTest : public BoardTest {
 public:
  void SetUp() override {
    BoardTest::SetUp();
    config = settings();
    build_tool_paths();
    run_state.config_loaded = true;
    run_state.upload_dir = uploads_dir() + "/";
  }
  std::vector<std::string> calls() { return fake_tool_calls(dir_.path()); }
};

}  // namespace

TEST_F(ToolsTest, ArgumentsReachTheToolAsADosProgramWouldSeeThem) {
  EXPECT_EQ(run_tool(config.arj_path, {"e", "-y", "C:\\UP\\GAME.ARJ", "-s comment.dat"}), 0);
  ASSERT_EQ(calls().size(), 1u);
  EXPECT_EQ(calls()[0], config.arj_path + "|e|-y|C:\\UP\\GAME.ARJ|-s|comment.dat");
}

TEST_F(ToolsTest, ExitStatusesComeBackAsTheyAre) {
  script_fake_tool(dir_.path(), "arj.exe", {"0", "3", "255", "INT", "TERM"});
  for (int expected : {0, 3, 255, 256, 512}) {
    EXPECT_EQ(run_tool(config.arj_path, {"t"}), expected);
  }
}

TEST_F(ToolsTest, AToolThatCannotStartEndsTheRunNamingIt) {
  struct Case {
    std::string path;
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {config.lha_path, {"t"}},  // not installed
      {config.arj_path, {std::string(126, 'a')}},  // tail over 125 characters
  };
  for (const Case& c : cases) {
    fs::remove(board("velmoro.log"));
    EXPECT_EQ(ends_run([&] { run_tool_or_fail(c.path, c.args, "LHA.EXE"); }), 1);
    EXPECT_EQ(row(1), "ERROR: Execution of LHA.EXE failed!");
    EXPECT_EQ(attr(1, 1), 0x8C);
    EXPECT_EQ(row(2), "May not exist or has wrong path in VELSETUP.");
    EXPECT_EQ(cursor_row(), 4);
    EXPECT_EQ(log_text(),
              "ERROR: Execution of LHA.EXE failed!  Execution terminated!\r\n"
              "May not exist or has wrong path in VELSETUP.\r\n");
  }
  EXPECT_TRUE(calls().empty()) << "a tail over 125 characters never starts the tool";
  EXPECT_EQ(run_tool(config.arj_path, {std::string(125, 'a')}), 0);
}

TEST_F(ToolsTest, SqzRunsBetweenTwoScreenSwapsAndGivesItsOwnStatus) {
  install_fake_tool(dir_.at("tools"), "sqz.exe");
  script_fake_tool(dir_.path(), "sqz.exe", {"7"});
  show_text(6, 1, 15, 0, 0, "GAME.SQZ");
  EXPECT_EQ(run_sqz({"t", "GAME.SQZ"}), 7);
  std::vector<std::string> seen = calls();
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0], "velswap.exe");
  EXPECT_EQ(seen[1], config.sqz_path + "|t|GAME.SQZ");
  EXPECT_EQ(seen[2], "velswap.exe");
  EXPECT_EQ(screen_visible_page(), 0);
  EXPECT_EQ(screen_active_page(), 0);
  EXPECT_EQ(row(6), "GAME.SQZ");
}

TEST_F(ToolsTest, GiftestOutputGoesToTheJunkFiles) {
  install_fake_tool(dir_.at("tools"), "giftest.exe");
  EXPECT_EQ(run_giftest({"PIC.GIF"}), 0);
  EXPECT_EQ(calls().size(), 3u);
  EXPECT_EQ(read_file(board("junkout.txt")), "giftest.exe wrote to standard output\n");
  EXPECT_EQ(read_file(board("junkout1.txt")), "giftest.exe wrote to standard error\n");
  EXPECT_EQ(run_state.output_redirected, 0);
}

TEST_F(ToolsTest, AMissingScreenSwapProgramEndsTheRun) {
  fs::remove(board("velswap.exe"));
  install_fake_tool(dir_.at("tools"), "sqz.exe");
  EXPECT_EQ(ends_run([] { run_sqz({"t"}); }), 1);
  EXPECT_EQ(row(1), "ERROR: Execution of VELSWAP.EXE failed!");
  EXPECT_TRUE(calls().empty());
}

TEST_F(ToolsTest, TheJunkFilesHoldOnlyTheLastStagesOutput) {
  redirect_tool_output();
  run_tool(config.arj_path, {"t"});
  restore_tool_output();
  redirect_tool_output();
  run_tool(config.pkzip_path, {"-v"});
  restore_tool_output();
  EXPECT_EQ(read_file(board("junkout.txt")), "pkzip.exe wrote to standard output\n");
  EXPECT_EQ(read_file(board("junkout1.txt")), "pkzip.exe wrote to standard error\n");
}

TEST_F(ToolsTest, DisposingOfAFailedUpload) {
  struct Case {
    const char* action;
    int force;
    FileLocation where;
    int result;
    bool gone, copied, forced;
  };
  const Case cases[] = {
      {"A", 0, IN_UPLOAD_DIR, 0, true, false, false},
      {"b", 0, IN_UPLOAD_DIR, 0, true, true, false},
      {"B", 1, IN_UPLOAD_DIR, 0, true, false, true},
      {"C", 0, IN_UPLOAD_DIR, 1, false, false, false},
      {"A", 0, IN_WORK_DIR, 0, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.action) + std::to_string(c.force) + std::to_string(c.where));
    std::string dir = c.where == IN_UPLOAD_DIR ? uploads_dir() : board("WORK");
    write_file(dir + "/BAD.ZIP", "caller's data");
    fs::remove(board("FAILED/BAD.ZIP"));
    run_state.forced_delete = 0;
    config.failed_action = c.action;
    EXPECT_EQ(dispose_failed_file("BAD.ZIP", c.where, c.force), c.result);
    EXPECT_EQ(!host_exists(dir + "/BAD.ZIP"), c.gone);
    EXPECT_EQ(read_file(board("FAILED/BAD.ZIP")), c.copied ? "caller's data" : "");
    EXPECT_EQ(run_state.forced_delete, c.forced ? 1 : 0);
  }
}

// A holding copy that cannot be made leaves the upload where it was, and nothing in the
// holding directory's place; the log names both.
TEST_F(ToolsTest, AFailedHoldingCopyKeepsTheUpload) {
  const struct {
    const char* what;
    const char* failed_dir;
  } cases[] = {
      {"missing, with its backslash", "MISSING\\FAILED\\"},
      {"missing, without one", "NOWHERE"},
      {"a file, not a directory", "reject.dat"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(board("velmoro.log"));
    run_state.upload_kept = 0;
    config.failed_action = "B";
    config.failed_dir = board(c.failed_dir);
    std::string before = read_file(board("reject.dat"));
    add_upload("BAD.ZIP");
    EXPECT_EQ(dispose_failed_file("BAD.ZIP", IN_UPLOAD_DIR, 0), 0);
    EXPECT_TRUE(host_exists(uploads_dir() + "/BAD.ZIP"));
    EXPECT_EQ(run_state.upload_kept, 1);
    EXPECT_FALSE(host_exists(board("NOWHERE")));
    EXPECT_EQ(read_file(board("reject.dat")), before);
    EXPECT_EQ(log_text(), "ERROR: Could not move BAD.ZIP to the holding directory " +
                              config.failed_dir + "!  The file was left where it was.\r\n");
  }
}

// An upload directory the board cannot write: the holding copy is made, the original
// cannot be deleted, so the copy goes again and the file is only where it was, kept and
// never claimed moved, whichever way it came to be held.
TEST_F(ToolsTest, AnOriginalThatCannotBeDeletedTakesItsHoldingCopyBack) {
  const struct {
    const char* what;
    int (*hold)(const std::string&);
  } cases[] = {
      {"failed action B", [](const std::string& name) { return dispose_failed_file(name, IN_UPLOAD_DIR, 0); }},
      {"could not be checked", hold_unchecked_file},
  };
  config.failed_action = "B";
  add_upload("VIRUS.ZIP", "caller's infected data");
  if (!make_host_immutable(uploads_dir(), true)) GTEST_SKIP() << "the upload directory cannot be made immutable here";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(board("velmoro.log"));
    run_state.upload_kept = run_state.upload_moved = 0;
    EXPECT_EQ(c.hold("VIRUS.ZIP"), 1);
    EXPECT_EQ(read_file(uploads_dir() + "/VIRUS.ZIP"), "caller's infected data");
    EXPECT_TRUE(list_dir(board("FAILED")).empty());
    EXPECT_EQ(run_state.upload_kept, 1);
    EXPECT_EQ(run_state.upload_moved, 0);
    EXPECT_EQ(log_text(), "ERROR: Could not delete VIRUS.ZIP from the upload directory; its holding copy " +
                              config.failed_dir + "\\VIRUS.ZIP was removed again.  The file was left where it was.\r\n");
  }
  make_host_immutable(uploads_dir(), false);
}

// A move never writes over a file already held: a taken name, also one taken in another
// case, makes the upload NAME.001 and on, the log says under which name; with every name
// taken the upload stays where it was. Either way each held file keeps its bytes.
TEST_F(ToolsTest, AMoveNeverWritesOverAHeldFile) {
  const struct {
    const char* what;
    const char* upload;
    std::vector<std::string> held;  // already in the holding directory
    const char* held_as;            // "" when the upload stays where it was
  } cases[] = {
      {"free name", "GAME.ZIP", {}, "GAME.ZIP"},
      {"name taken", "GAME.ZIP", {"GAME.ZIP"}, "GAME.001"},
      {"taken in another case", "GAME.ZIP", {"game.zip", "GAME.001"}, "GAME.002"},
      {"a name without extension", "README", {"README"}, "README.001"},
      {"a long stem is cut to eight", "LONGNAME9.ZIP", {"LONGNAME9.ZIP"}, "LONGNAME.001"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(board("FAILED"));
    fs::create_directories(board("FAILED"));
    fs::remove(board("velmoro.log"));
    run_state.upload_moved = run_state.upload_kept = 0;
    for (const std::string& name : c.held) write_file(board("FAILED/" + name), "held " + name);
    add_upload(c.upload, "caller's data");
    for (const char* action : {"A", "B"}) {
      config.failed_action = action;
      EXPECT_EQ(hold_unchecked_file(c.upload), 0) << action;
      EXPECT_EQ(read_file(board("FAILED/") + c.held_as), "caller's data") << action;
      EXPECT_FALSE(host_exists(uploads_dir() + "/" + c.upload)) << action;
      EXPECT_EQ(run_state.upload_moved, 1) << action;
      for (const std::string& name : c.held) {
        EXPECT_EQ(read_file(board("FAILED/" + name)), "held " + name) << action;
      }
      std::string note = c.held.empty() ? "" : "ERROR: The holding directory already holds " +
                                                   std::string(c.upload) +
                                                   "; the file was held as " + c.held_as + ".\r\n";
      EXPECT_EQ(log_text(), note) << action;
      fs::remove(board("FAILED/") + c.held_as);
      fs::remove(board("velmoro.log"));
      add_upload(c.upload, "caller's data");
    }
  }
  // Every name taken: nothing written over, the upload kept and the log says so.
  fs::remove_all(board("FAILED"));
  fs::create_directories(board("FAILED"));
  write_file(board("FAILED/GAME.ZIP"), "held");
  for (int n = 1; n <= 999; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "GAME.%03d", n);
    write_file(board("FAILED/") + name, "held");
  }
  run_state = RunState{};
  add_upload("GAME.ZIP", "caller's data");
  config.failed_action = "A";
  EXPECT_EQ(hold_unchecked_file("GAME.ZIP"), 0);
  EXPECT_EQ(read_file(uploads_dir() + "/GAME.ZIP"), "caller's data");
  EXPECT_EQ(run_state.upload_kept, 1);
  EXPECT_EQ(run_state.hold_refused, 1);
  EXPECT_EQ(read_file(board("FAILED/GAME.ZIP")), "held");
  EXPECT_EQ(read_file(board("FAILED/GAME.999")), "held");
  EXPECT_EQ(log_text(), "ERROR: Could not move GAME.ZIP to the holding directory " +
                            config.failed_dir + "!  The file was left where it was.\r\n");
}

// A host name holding a backslash would be split there as a DOS path and name another
// file, here the board's own settings: such an upload is never copied or deleted.
TEST_F(ToolsTest, AnUploadNameWithABackslashNamesNoOtherFile) {
  std::string settings_before = read_file(board("velmoro.cfg"));
  write_file(board("FAILED/x"), "held");
  for (const char* name : {"..\\velmoro.cfg", "..\\FAILED\\x", "sub\\GAME.ZIP"}) {
    SCOPED_TRACE(name);
    fs::remove(board("velmoro.log"));
    run_state = RunState{};
    add_upload(name, "caller's data");
    for (const char* action : {"A", "B"}) {
      config.failed_action = action;
      EXPECT_EQ(hold_unchecked_file(name), 0) << action;
      EXPECT_EQ(read_file(uploads_dir() + "/" + name), "caller's data") << action;
      EXPECT_EQ(run_state.upload_kept, 1) << action;
    }
    EXPECT_EQ(read_file(board("velmoro.cfg")), settings_before);
    EXPECT_EQ(list_dir(board("FAILED")), std::vector<std::string>{"x"});
    EXPECT_EQ(read_file(board("FAILED/x")), "held");
    EXPECT_NE(log_text().find("ERROR: Could not move " + std::string(name) +
                              " to the holding directory " + config.failed_dir +
                              ": its name holds a path separator!  The file was left where it was.\r\n"),
              std::string::npos)
        << log_text();
  }
}

TEST_F(ToolsTest, ClearingTheWorkDirectoryEmptiesEveryLevel) {
  write_file(board("WORK/PLAIN.TXT"), "x");
  write_file(board("WORK/READONLY.TXT"), "x");
  fs::permissions(board("WORK/READONLY.TXT"), fs::perms::owner_read);
  write_file(board("WORK/.hidden"), "x");
  write_file(board("WORK/SUB/INNER.TXT"), "x");
  fs::create_symlink(board("reject.dat"), board("WORK/LINK"));
  clear_work_dir();
  EXPECT_TRUE(list_dir(board("WORK")).empty());
  EXPECT_TRUE(host_exists(board("reject.dat"))) << "a link is removed, never followed";

  write_file(board("WORK/SUB/DEEPER/FILE.TXT"), "x");
  fs::permissions(board("WORK/SUB/DEEPER"), fs::perms::none);
  clear_work_dir();
  EXPECT_TRUE(list_dir(board("WORK")).empty()) << "every level is emptied, whatever its modes";
  EXPECT_TRUE(remove_work_dir());
  EXPECT_FALSE(host_exists(board("WORK")));
}

TEST_F(ToolsTest, EnteringAndLeavingTheWorkDirectory) {
  create_work_dir();
  std::string before = fs::current_path().string();
  enter_work_dir();
  EXPECT_EQ(fs::current_path(), fs::path(board("WORK")));
  EXPECT_EQ(run_state.work_drive, 0) << "a work directory without a drive letter";
  leave_work_dir();
  EXPECT_EQ(fs::current_path().string(), before);

  config.work_dir = "c:" + board("WORK");
  enter_work_dir();
  EXPECT_EQ(run_state.work_drive, 3);
  EXPECT_EQ(fs::current_path(), fs::path(board("WORK")));
  leave_work_dir();
}

TEST(ShowText, BlinkOnlyForOneAndTheCursorEndsAfterTheText) {
  screen_reset();
  show_text(3, 10, 12, 1, 1, "A");
  show_text(3, 11, 12, 1, 2, "B");
  EXPECT_EQ(screen_attr_at(0, 3, 10), 0x9C);
  EXPECT_EQ(screen_attr_at(0, 3, 11), 0x1C);
  show_text(4, 1, 7, 0, 0, "ab");
  int row, column;
  screen_get_cursor(row, column);
  show_text(row, column, 7, 0, 0, "\x01");
  EXPECT_EQ(screen_row_text(0, 4).substr(0, 3), "ab\x01");
}

TEST(Console, UnderscoresAndWholeSecondWaits) {
  std::string name;
  underscore_to_space("JOE_SMITH", name);
  EXPECT_EQ(name, "JOE SMITH");
  underscore_to_space("PLAIN", name);
  EXPECT_EQ(name, "PLAIN");
  clock_use_instant(true);
  clock_advance_ms(1999);
  wait_seconds(1);
  EXPECT_EQ(clock_ms(), 2000) << "a second that has nearly passed counts as waited";
  wait_seconds(2);
  EXPECT_EQ(clock_ms(), 4000);
  clock_use_instant(false);
}
