// velcheck: one upload through velmoro and the real adapters on a board of the test's
// own (ClamAV with an EICAR signature made here), and its reading of velmoro's log.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "common/config.hpp"
#include "tests/support/adapters_archives.hpp"
#include "tests/support/adapters_support.hpp"
#include "tests/support/board_setup.hpp"
#include "tests/support/clamav_support.hpp"
#include "tests/support/test_support.hpp"

extern char** environ;

namespace fs = std::filesystem;

namespace {

// A board in dir: the adapters of tools, failures deleted (or moved to FAILED), uploads
// converted to ZIP and scanned by SCAN with its built-in switches.
void make_board(const TempDir& dir, const AdapterCopy& tools, const std::string& failed_action) {
  Config c = board_settings(dir.path());
  std::string tool_dir = tools.path("");
  point_archivers_at(c, tool_dir);
  c.giftest_path = tool_dir;
  c.uplist_path = dir.path() + "/";
  c.scanner_path = tools.path("scan.exe");
  c.scanner_params = "NONE";
  c.conversion_letter = "C";
  c.comment_mode = "C";
  c.date_test_count = 0;
  c.mail_reports = "N";
  c.use_desc_sdi = "N";
  c.added_file = "NONE";
  c.access_action = "D";
  c.failed_action = failed_action;
  write_board_settings(dir.at("board"), c);
  fs::create_directories(dir.at("FAILED"));
  fs::create_directories(dir.at("UP"));
}

class VelcheckBoard : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"/usr/bin/zip", "/usr/bin/unzip", CLAMSCAN_PATH}) SKIP_UNLESS_INSTALLED(tool);
    write_eicar_database(dir_.at("DB"));
    fs::create_directories(dir_.at("EMPTY"));
    tools_ = std::make_unique<AdapterCopy>("clamd_socket =\nclamav_database = " + dir_.at("EMPTY") +
                                           "\nsignature_dirs = " + dir_.at("DB") + "\n");
  }
  ProgramRun velcheck(const std::vector<std::string>& args) {
    return run_program(VELCHECK_PATH, args, dir_.at("board"));
  }
  std::string sound_zip() const { return zip_bytes({{"README.TXT", "read me\r\n"}, {"GAME.EXE", "MZ game code"}}); }

  TempDir dir_;
  std::unique_ptr<AdapterCopy> tools_;
};

}  // namespace

TEST_F(VelcheckBoard, EachUploadGetsItsExitCodeAndTheLineItPrints) {
  make_board(dir_, *tools_, "A");
  std::string good = sound_zip();
  write_file(dir_.at("UP/GOOD.ZIP"), good);
  write_file(dir_.at("UP/BROKEN.ZIP"), flipped(good, good.size() / 3));
  write_file(dir_.at("UP/FREEGAME.ZIP"), zip_bytes({{"EICAR.COM", eicar_bytes()}}));
  write_file(dir_.at("UP/OTHER.ZIP"), good);  // a neighbour no run may touch
  struct Case {
    const char* name;
    int code;
    std::string out;
    const char* reason;  // on standard error
    bool stays;
  } cases[] = {
      {"GOOD.ZIP", 0, dir_.at("UP/GOOD.ZIP") + "\n", "", true},
      {"BROKEN.ZIP", 1, "", "BROKEN.ZIP failed Integrity and was deleted", false},
      {"FREEGAME.ZIP", 1, "", "FREEGAME.ZIP failed Virus test and was deleted", false},
  };
  for (const Case& c : cases) {
    ProgramRun run = velcheck({dir_.at("UP/") + c.name, "JOHN_DOE"});
    EXPECT_EQ(run.code, c.code) << c.name << "\n" << run.err;
    EXPECT_EQ(run.out, c.out) << c.name;
    EXPECT_NE(run.err.find(c.reason), std::string::npos) << c.name << "\n" << run.err;
    EXPECT_EQ(host_exists(dir_.at("UP/") + c.name), c.stays) << c.name;
  }
  EXPECT_EQ(read_file(dir_.at("UP/GOOD.ZIP")), good);
  EXPECT_EQ(list_dir(dir_.at("UP")), (std::vector<std::string>{"GOOD.ZIP", "OTHER.ZIP"}));
  EXPECT_NE(read_file(dir_.at("board/velmoro.log")).find("JOHN DOE uploaded the file FREEGAME.ZIP"), std::string::npos);
  EXPECT_FALSE(host_exists(dir_.at("WORK")));
}

// A scanner without any signature cannot complete: velmoro holds the upload in the holding
// directory under either failed action, byte for byte, and velcheck says the check could
// not be made (2), not that the upload failed.
TEST_F(VelcheckBoard, AnUploadThatCouldNotBeScannedIsHeldAndIsCodeTwo) {
  AdapterCopy unsigned_tools("clamd_socket =\nclamav_database = " + dir_.at("EMPTY") + "\n");
  for (const char* action : {"A", "B"}) {
    SCOPED_TRACE(action);
    fs::remove_all(dir_.at("FAILED"));
    make_board(dir_, unsigned_tools, action);
    std::string good = sound_zip();
    write_file(dir_.at("UP/GOOD.ZIP"), good);
    ProgramRun run = velcheck({dir_.at("UP/GOOD.ZIP"), "JOHN_DOE"});
    EXPECT_EQ(run.code, 2) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("GOOD.ZIP could not be checked and was held in the board's holding directory"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("velcheck: SCAN: no virus signatures in "), std::string::npos) << run.err;
    EXPECT_NE(read_file(dir_.at("board/velmoro.log")).find("ERROR: GOOD.ZIP could not be scanned; the file was not passed."),
              std::string::npos);
    EXPECT_EQ(read_file(dir_.at("FAILED/GOOD.ZIP")), good);
    EXPECT_EQ(list_dir(dir_.at("UP")), std::vector<std::string>{});
  }
}

TEST_F(VelcheckBoard, AConvertedUploadIsLeftUnderItsNewNameAndAFailureCanBeKept) {
  SKIP_UNLESS_INSTALLED("/usr/bin/arj");
  make_board(dir_, *tools_, "B");
  write_file(dir_.at("scratch/GAME.EXE"), "MZ game code");
  ASSERT_EQ(run_program("/usr/bin/arj", {"a", "-i", "-y", "-e", dir_.at("UP/GAME.ARJ"), dir_.at("scratch/GAME.EXE")}).code, 0);
  std::string arj = read_file(dir_.at("UP/GAME.ARJ"));
  // A converted upload's record in UPLIST.BBS is renamed; without the list velmoro stops,
  // and the upload goes back as it was.
  ProgramRun run = velcheck({dir_.at("UP/GAME.ARJ")});
  EXPECT_EQ(run.code, 2) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("ERROR: Could not find or open UPLIST.BBS!"), std::string::npos) << run.err;
  EXPECT_EQ(read_file(dir_.at("UP/GAME.ARJ")), arj);

  std::string list(3 + 176, '\0');
  list[0] = 1;
  list.replace(3, 8, "GAME.ARJ");
  write_file(dir_.at("UPLIST.BBS"), list);
  for (const std::string& name : list_dir(dir_.at("UP"))) {
    if (name != "GAME.ARJ") fs::remove_all(dir_.at("UP/" + name));  // what the stopped run left
  }
  // A relative path is taken from the board directory, where velcheck runs.
  run = velcheck({"../UP/GAME.ARJ"});
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.out, dir_.at("UP/GAME.ZIP") + "\n");
  EXPECT_EQ(run_program("/usr/bin/unzip", {"-tqq", dir_.at("UP/GAME.ZIP")}).code, 0);
  EXPECT_EQ(list_dir(dir_.at("UP")), std::vector<std::string>{"GAME.ZIP"});
  EXPECT_EQ(read_file(dir_.at("UPLIST.BBS")).substr(3, 8), "GAME.ZIP");

  write_file(dir_.at("UP/BROKEN.ZIP"), flipped(sound_zip(), 40));
  run = velcheck({dir_.at("UP/BROKEN.ZIP")});
  EXPECT_EQ(run.code, 1) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("moved to the board's holding directory"), std::string::npos) << run.err;
  EXPECT_TRUE(host_exists(dir_.at("FAILED/BROKEN.ZIP")));
  EXPECT_EQ(list_dir(dir_.at("UP")), std::vector<std::string>{"GAME.ZIP"});
}

TEST_F(VelcheckBoard, ABadArgumentOrABoardVelmoroRefusesIsCodeTwoAndKeepsTheFile) {
  make_board(dir_, *tools_, "A");
  std::string good = sound_zip();
  write_file(dir_.at("UP/GOOD.ZIP"), good);
  struct Case {
    std::vector<std::string> args;
    const char* reason;
  } cases[] = {
      {{}, "Usage: velcheck ["},
      {{dir_.at("UP/MISSING.ZIP")}, "not a regular file"},
      {{dir_.at("UP")}, "not a regular file"},
      {{"a", "b", "c"}, "Usage: velcheck ["},
      {{"-x", dir_.at("UP/GOOD.ZIP")}, "unknown option -x"},
  };
  for (const Case& c : cases) {
    ProgramRun run = velcheck(c.args);
    EXPECT_EQ(run.code, 2) << c.reason;
    EXPECT_EQ(run.out, "") << c.reason;
    EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
  }
  // Without velmoro.cfg velmoro itself refuses, and the file goes back.
  fs::remove(dir_.at("board/velmoro.cfg"));
  ProgramRun run = velcheck({dir_.at("UP/GOOD.ZIP")});
  EXPECT_EQ(run.code, 2) << run.err;
  EXPECT_NE(run.err.find("VELMORO.CFG"), std::string::npos) << run.err;
  EXPECT_EQ(read_file(dir_.at("UP/GOOD.ZIP")), good);
  EXPECT_EQ(list_dir(dir_.at("UP")), std::vector<std::string>{"GOOD.ZIP"});
}

TEST_F(VelcheckBoard, AStoppedCheckStopsVelmoroAndItsToolAndPutsTheUploadBack) {
  make_board(dir_, *tools_, "A");
  TempDir hanging;
  fs::copy_file(HANG_TOOL_PATH, hanging.at("pkunzip.exe"));
  std::string cfg = read_file(dir_.at("board/velmoro.cfg"));
  // Line 4, the directory of PKZIP and PKUNZIP, names the tool that hangs.
  size_t line4 = 0;
  for (int line = 0; line < 3; ++line) line4 = cfg.find("\r\n", line4) + 2;
  cfg.replace(line4, cfg.find("\r\n", line4) - line4, hanging.path() + "/");
  write_file(dir_.at("board/velmoro.cfg"), cfg);
  std::string good = sound_zip();
  write_file(dir_.at("UP/GOOD.ZIP"), good);

  std::string pid_file = dir_.at("hang.pid");
  setenv("HANG_TOOL_PID_FILE", pid_file.c_str(), 1);
  std::string board = dir_.at("board"), upload = dir_.at("UP/GOOD.ZIP");
  std::vector<char*> argv = {const_cast<char*>(VELCHECK_PATH), upload.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, board.c_str());
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t velcheck_pid = -1;
  ASSERT_EQ(posix_spawn(&velcheck_pid, VELCHECK_PATH, &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  unsetenv("HANG_TOOL_PID_FILE");
  for (int step = 0; step < 1000 && read_file(pid_file).empty(); ++step) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  int tool_pid = std::atoi(read_file(pid_file).c_str());
  ASSERT_GT(tool_pid, 0) << "the hanging tool never started";
  kill(velcheck_pid, SIGTERM);
  int status = 0;
  ASSERT_EQ(waitpid(velcheck_pid, &status, 0), velcheck_pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2);
  EXPECT_EQ(read_file(upload), good);
  EXPECT_EQ(list_dir(dir_.at("UP")), std::vector<std::string>{"GOOD.ZIP"});
  bool tool_gone = false;
  for (int step = 0; step < 500 && !tool_gone; ++step) {
    tool_gone = kill(tool_pid, 0) != 0 || read_file("/proc/" + std::to_string(tool_pid) + "/stat").find(") Z") !=
                                              std::string::npos;
    if (!tool_gone) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(tool_gone);
  if (!tool_gone) kill(tool_pid, SIGKILL);
}

// A file name holding a forged verdict line and a terminal title sequence is checked like
// any other (these bytes are no archive, so they are scanned as they are and pass): the
// path on standard output is the file's own, and the log shows the caller escaped.
TEST_F(VelcheckBoard, AHostileFileNameReachesStandardErrorEscaped) {
  make_board(dir_, *tools_, "A");
  const std::string verdict = "   Integrity-OK       Virus test-OK       Conversion-OK       Final-OK";
  const std::string name = "X\n" + verdict + "\x1b]0;pwned\x07";
  write_file(dir_.at("UP/") + name, "bytes of the caller");
  write_file(dir_.at("UP/OTHER.ZIP"), sound_zip());
  ProgramRun run = velcheck({dir_.at("UP/") + name, "EVIL\x1b[2J"});
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.out, dir_.at("UP/") + name + "\n");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(read_file(dir_.at("UP/") + name), "bytes of the caller");
  EXPECT_EQ(read_file(dir_.at("UP/OTHER.ZIP")), sound_zip());
  EXPECT_NE(read_file(dir_.at("board/velmoro.log")).find("EVIL^[[2J uploaded the file XINTEGRI\r\n"), std::string::npos);

  run = velcheck({dir_.at("UP/MISSING\x1b[2J\n.ZIP")});
  EXPECT_EQ(run.code, 2);
  EXPECT_EQ(run.err, "velcheck: " + dir_.at("UP/MISSING^[[2J^J.ZIP") + ": not a regular file\n");
}
