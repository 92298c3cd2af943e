// Runs of the real velmoro binary: exit codes and the files it leaves.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <thread>

#include "common/config.hpp"
#include "platform/file_lock.hpp"
#include "tests/support/test_support.hpp"
#include "tests/support/board_setup.hpp"

extern char** environ;

namespace fs = std::filesystem;

namespace {

// The settings of a board whose uploads are only tested, by the fake tool standing in for
// PKUNZIP.
Config tested_only(const TempDir& dir) {
  Config c = tested_only_settings(dir.path());
  c.pkzip_path = dir.path() + "/tools/";
  return c;
}

void make_board(const TempDir& dir, const Config& c) {
  write_board_settings(dir.path(), c);
  fs::create_directories(dir.at("UPLOADS"));
  install_fake_tool(dir.at("tools"), "pkunzip.exe");
}

void make_board(const TempDir& dir) { make_board(dir, tested_only(dir)); }

// UPLIST.BBS with a record for each upload.
std::string upload_list(const std::vector<std::string>& names) {
  std::string bytes(3 + 176 * names.size(), '\0');
  bytes[0] = static_cast<char>(names.size());
  for (size_t i = 0; i < names.size(); ++i) bytes.replace(3 + 176 * i, names[i].size(), names[i]);
  return bytes;
}

std::vector<std::string> dos_lines(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t start = 0, end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(text.substr(start, end - start));
  }
  return lines;
}

std::string lower(std::string text) {
  for (char& ch : text) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return text;
}

// Starts velmoro in dir in a session of its own, its output discarded; its pid, or -1.
pid_t start_velmoro(const std::vector<std::string>& args, const std::string& dir) {
  std::vector<std::string> words = {VELMORO_PATH};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv = argv_of(words);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  for (int fd : {0, 1, 2}) posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", O_RDWR, 0);
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
  pid_t pid = -1;
  if (posix_spawn(&pid, VELMORO_PATH, &actions, &attr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  return pid;
}

// Waits up to about ten seconds for a file to appear.
bool appears(const std::string& path) {
  for (int i = 0; i < 1000 && !host_exists(path); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return host_exists(path);
}

// One node's share of the board: its upload directory, its caller and uploads.
struct Node {
  std::string mode;
  std::string dir;
  std::string caller;
  std::vector<std::string> uploads;  // in listing order; processed from the last
};

}  // namespace

TEST(VelmoroBinary, ABadCommandLineExitsWithOne) {
  TempDir dir;
  make_board(dir);
  EXPECT_EQ(run_program(VELMORO_PATH, {}, dir.path()).code, 1);
  EXPECT_EQ(run_program(VELMORO_PATH, {"Q", "UPLOADS"}, dir.path()).code, 1);
  EXPECT_FALSE(host_exists(dir.at("velmoro.log")));
}

TEST(VelmoroBinary, AnEmptyUploadDirectoryExitsWithZeroAndLogsNothing) {
  TempDir dir;
  make_board(dir);
  EXPECT_EQ(run_program(VELMORO_PATH, {"N", dir.at("UPLOADS")}, dir.path()).code, 0);
  EXPECT_FALSE(host_exists(dir.at("velmoro.log")));
  EXPECT_FALSE(host_exists(dir.at("WORK")));
}

// The board's own directory as the work directory: the next run would have emptied it.
TEST(VelmoroBinary, TheBoardsDirectoryAsWorkDirectoryIsRefusedOnStandardError) {
  TempDir dir;
  Config c = tested_only(dir);
  c.work_dir = dir.path();
  make_board(dir, c);
  write_file(dir.at("UPLOADS/ONE.ZIP"), "the caller's upload");
  write_file(dir.at("users.txt"), "SYSOP|255|255\r\n");
  std::vector<std::string> before = tree_snapshot(dir.path());
  ProgramRun run = run_program(VELMORO_PATH, {"N", dir.at("UPLOADS")}, dir.path());
  EXPECT_EQ(run.code, 1);
  const std::string line = "ERROR: The work directory overlaps the board's directory!";
  EXPECT_EQ(run.err.rfind("velmoro: " + line, 0), 0u) << run.err;
  EXPECT_EQ(read_file(dir.at("velmoro.log")).rfind(line, 0), 0u);
  EXPECT_EQ(tree_snapshot(dir.path(), {"velmoro.log", "velmoro.lck"}), before);
}

TEST(VelmoroBinary, FortyOneUploadsLeaveTheLastUntouched) {
  TempDir dir;
  make_board(dir);
  for (int i = 1; i <= 41; ++i) {
    write_file(dir.at("UPLOADS/U" + std::to_string(100 + i) + ".ZIP"), "data");
  }
  fs::last_write_time(dir.at("UPLOADS/U141.ZIP"), fs::file_time_type{});
  EXPECT_EQ(run_program(VELMORO_PATH, {"c", "UPLOADS", "JOHN_DOE"}, dir.path()).code, 0);
  EXPECT_EQ(read_file(dir.at("velmoro.log")).find("ERROR: More than 40 files!  Processing first 40.\r\n"),
            0u);
  EXPECT_EQ(read_file(dir.at("UPLOADS/U141.ZIP")), "data");
  EXPECT_EQ(fs::last_write_time(dir.at("UPLOADS/U141.ZIP")), fs::file_time_type{});
  EXPECT_FALSE(host_exists(dir.at("WORK")));
}

// Two nodes start velmoro on one board at the same moment. The second waits for the first
// (the slow tool makes their runs overlap without the lock), and the board ends as after
// two runs one after the other: every tool call, log entry and upload-list record whole.
TEST(VelmoroBinary, TwoNodesOnOneBoardTakeTurns) {
  TempDir dir;
  Config c = tested_only(dir);
  c.scanner_path = dir.at("tools/scan.exe");
  c.use_desc_sdi = "Y";
  c.uplist_path = dir.path() + "/";
  make_board(dir, c);
  install_fake_tool(dir.at("tools"), "scan.exe");
  use_fake_tool_record(dir.path());
  script_fake_tool_files(dir.path(), "pkunzip.exe", {{"DESC.SDI", "A fine upload\r\n"}});
  script_fake_tool_sleep(dir.path(), "pkunzip.exe", 250);
  const Node nodes[2] = {{"C", "UP1", "JOHN DOE", {"A1.ZIP", "A2.ZIP", "A3.ZIP", "A4.ZIP"}},
                         {"N", "UP2", "JANE ROE", {"B1.ZIP", "B2.ZIP", "B3.ZIP", "B4.ZIP"}}};
  std::vector<std::string> listed;
  for (const Node& node : nodes) {
    for (const std::string& name : node.uploads) write_file(dir.at(node.dir + "/" + name), "data " + name);
    listed.insert(listed.end(), node.uploads.begin(), node.uploads.end());
  }
  write_file(dir.at("uplist.bbs"), upload_list(listed));

  ProgramRun runs[2];
  std::thread started[2];
  for (int i = 0; i < 2; ++i) {
    std::string caller = std::regex_replace(nodes[i].caller, std::regex(" "), "_");
    started[i] = std::thread([&, i, caller] {
      runs[i] = run_program(VELMORO_PATH, {nodes[i].mode, nodes[i].dir, caller}, dir.path());
    });
  }
  for (std::thread& run : started) run.join();
  EXPECT_EQ(runs[0].code, 0) << runs[0].err;
  EXPECT_EQ(runs[1].code, 0) << runs[1].err;

  std::string log = read_file(dir.at("velmoro.log"));
  std::vector<std::string> lines = dos_lines(log);
  ASSERT_EQ(lines.size(), 16u) << log;
  int first = lines[0].find(nodes[0].caller) != std::string::npos ? 0 : 1;
  std::vector<std::string> unpacked;
  for (const std::string& call : fake_tool_calls(dir.path())) {
    if (call.find("pkunzip") != std::string::npos) unpacked.push_back(call);
  }
  ASSERT_EQ(unpacked.size(), 8u);
  size_t entry = 0;
  for (int turn : {first, 1 - first}) {
    const Node& node = nodes[turn];
    for (auto name = node.uploads.rbegin(); name != node.uploads.rend(); ++name, ++entry) {
      std::regex opening("Log opened at \\d\\d:\\d\\d on \\d+-\\d+-\\d{4}\\.  " + node.caller +
                         " uploaded the file " + *name);
      EXPECT_TRUE(std::regex_match(lines[2 * entry], opening)) << log;
      EXPECT_EQ(lines[2 * entry + 1], "   Integrity-OK       Virus test-OK       Conversion-SKIPPED  Final-OK")
          << log;
      EXPECT_NE(lower(unpacked[entry]).find(lower(node.dir + "\\" + *name)), std::string::npos)
          << unpacked[entry];
      EXPECT_EQ(read_file(dir.at(node.dir + "/" + *name)), "data " + *name);
    }
  }
  std::string list = read_file(dir.at("uplist.bbs"));
  ASSERT_EQ(list.size(), 3 + 176 * listed.size());
  for (size_t i = 0; i < listed.size(); ++i) {
    std::string record = list.substr(3 + 176 * i, 176);
    EXPECT_EQ(record.substr(0, listed[i].size() + 1), listed[i] + '\0') << i;
    EXPECT_NE(record.find("A fine upload"), std::string::npos) << i;
  }
  EXPECT_FALSE(host_exists(dir.at("WORK")));
  EXPECT_FALSE(host_exists(dir.at("FAILED")));
}

// A run killed while its tool runs frees the board at once, and the tool it started does
// not run on without it: it is told to stop by the kernel as its parent dies.
TEST(VelmoroBinary, AKilledRunFreesTheBoardAtOnce) {
  TempDir dir;
  make_board(dir);
  use_fake_tool_record(dir.path());
  script_fake_tool_sleep(dir.path(), "pkunzip.exe", 2000);
  write_file(dir.at("UPLOADS/GAME.ZIP"), "data");
  pid_t pid = start_velmoro({"N", "UPLOADS"}, dir.path());
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(appears(dir.at("calls"))) << "the tool never started";
  int lock = lock_file_open(dir.at("velmoro.lck"));
  EXPECT_EQ(lock_file_try(lock), LockAttempt::BUSY) << "the running node holds the board";
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_FALSE(host_exists(dir.at("count.pkunzip.exe"))) << "the tool had already ended";
  EXPECT_EQ(lock_file_try(lock), LockAttempt::TAKEN);
  lock_file_close(lock);
  // Left running, the tool would have counted its call after its two seconds.
  std::this_thread::sleep_for(std::chrono::milliseconds(3000));
  EXPECT_FALSE(host_exists(dir.at("count.pkunzip.exe"))) << "the tool outlived the run";
}

// A run killed while its packer writes: the packer dies with the run (or, should it have
// escaped, the next run stops it), the next run removes the half-written archive and
// converts the upload once, with its record; the packer left behind never finishes.
TEST(VelmoroBinary, TheNextRunStopsAKilledRunsPackerAndConvertsTheUploadOnce) {
  TempDir dir;
  Config c = tested_only(dir);
  c.conversion_letter = "A";
  c.arj_path = dir.path() + "/tools/";
  c.uplist_path = dir.path() + "/";
  make_board(dir, c);
  install_fake_tool(dir.at("tools"), "arj.exe");
  use_fake_tool_record(dir.path());
  script_fake_tool_makes(dir.path(), "arj.exe", 4);
  script_fake_tool_sleep(dir.path(), "arj.exe", 1500);
  write_file(dir.at("UPLOADS/GAME.ZIP"), "data");
  write_file(dir.at("uplist.bbs"), upload_list({"GAME.ZIP"}));
  pid_t pid = start_velmoro({"N", "UPLOADS"}, dir.path());
  ASSERT_GT(pid, 0);
  for (int i = 0; i < 1000 && read_file(dir.at("calls")).find("arj.exe") == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_NE(read_file(dir.at("calls")).find("arj.exe"), std::string::npos) << "the packer never started";
  write_file(dir.at("UPLOADS/GAME.ARJ"), "half an archive");
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);

  script_fake_tool_sleep(dir.path(), "arj.exe", 0);
  ProgramRun run = run_program(VELMORO_PATH, {"N", "UPLOADS"}, dir.path());
  EXPECT_EQ(run.code, 0) << run.err;
  std::this_thread::sleep_for(std::chrono::milliseconds(1800));
  EXPECT_EQ(read_file(dir.at("count.arj.exe")), "1") << "only the second run's packer finished";
  EXPECT_EQ(list_dir(dir.at("UPLOADS")), std::vector<std::string>{"GAME.ARJ"});
  EXPECT_EQ(read_file(dir.at("UPLOADS/GAME.ARJ")), "archive made by arj.exe");
  EXPECT_EQ(read_file(dir.at("uplist.bbs")), upload_list({"GAME.ARJ"}));
  EXPECT_FALSE(host_exists(dir.at("VELMORO.JNL")));
  std::string log = read_file(dir.at("velmoro.log"));
  EXPECT_NE(log.find("Undid the unfinished conversion of GAME.ZIP by an earlier run."), std::string::npos) << log;
}

TEST(VelmoroBinary, PlainModePrintsTheBoxInUtf8) {
  TempDir dir;
  make_board(dir);
  write_file(dir.at("UPLOADS/GAME.ZIP"), "data");
  ProgramRun run = run_program(VELMORO_PATH, {"N", "UPLOADS"}, dir.path());
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_EQ(run.out.substr(run.out.size() - 12), "............") << "the dots are still written";
  std::string top = "┌";
  for (int i = 0; i < 77; ++i) top += "─";
  top += "┐\r\n";
  EXPECT_EQ(run.out.find(top), 0u) << run.out;
  EXPECT_NE(run.out.find("\r\n│ Velmoro 1.5d"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("Searchlight BBS's!         │\r\n└─"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("─┘\r\nFilename     Integrity"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("\r\n\r\nPLEASE WAIT ... This may take a while.\r\n"), std::string::npos);
  for (char ch : run.out) {
    ASSERT_FALSE(ch == '\xDA' || ch == '\xC4' || ch == '\xB3') << "a raw CP437 box byte";
  }
}
