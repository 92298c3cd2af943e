// The packers' temporary files: written where no run lists them as uploads, under a hidden
// name of our own, and removed by the next run when a killed one left them.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include "platform/own_temporaries.hpp"
#include "tests/support/adapters_support.hpp"
#include "tests/support/board_fixture.hpp"
#include "tests/support/test_support.hpp"

namespace fs = std::filesystem;

extern char** environ;

namespace {

// Bytes that do not compress, so that a packer takes a while over them.
std::string noise(size_t size) {
  std::mt19937 random(7);
  std::string bytes(size, '\0');
  for (char& ch : bytes) ch = static_cast<char>(random());
  return bytes;
}

pid_t start_in_own_session(const std::string& program, const std::vector<std::string>& args) {
  std::vector<std::string> words = {program};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv = argv_of(words);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  for (int fd : {0, 1, 2}) posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", O_RDWR, 0);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
  pid_t pid = -1;
  if (posix_spawn(&pid, program.c_str(), &actions, &attr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  return pid;
}

// The entries below dir other than the files given: what a packer has written so far.
std::vector<std::string> written_besides(const std::string& dir, const std::vector<std::string>& inputs) {
  std::vector<std::string> written;
  for (const std::string& entry : tree_of(dir)) {
    if (std::find(inputs.begin(), inputs.end(), entry) == inputs.end()) written.push_back(entry);
  }
  return written;
}

}  // namespace

// Only names of our own prefix go: a caller's file named like zip's temporary, a hidden
// file of someone else's, a link of our prefix (and what it points to) and a directory of
// ours holding more than a packer writes all stay.
TEST(OwnTemporaries, OnlyOurOwnLeftoversAreRemoved) {
  TempDir dir;
  write_file(dir.at("BOARD.CFG"), "the board's");
  write_file(dir.at("UP/.velmoro-GAME.LZH-a1B2c3"), "half an archive");
  write_file(dir.at("UP/.velmoro-GAME.ZIP-Q9w8E7/ziE9SUTX"), "zip's half archive");
  write_file(dir.at("UP/.velmoro-DEEP-x1y2z3/SUB/FILE"), "not a packer's");
  write_file(dir.at("UP/ZIE9SUTX"), "a caller's upload");
  write_file(dir.at("UP/.hidden"), "someone else's");
  write_file(dir.at("UP/VELMORO.TMP"), "a caller's upload");
  fs::create_symlink(dir.at("BOARD.CFG"), dir.at("UP/.velmoro-LINK-abcdef"));
  EXPECT_EQ(remove_own_temporaries(dir.at("UP")), 2);
  EXPECT_EQ(list_dir(dir.at("UP")), (std::vector<std::string>{".hidden", ".velmoro-DEEP-x1y2z3",
                                                               ".velmoro-LINK-abcdef", "VELMORO.TMP", "ZIE9SUTX"}));
  EXPECT_EQ(read_file(dir.at("UP/.velmoro-DEEP-x1y2z3/SUB/FILE")), "not a packer's");
  EXPECT_TRUE(fs::is_symlink(dir.at("UP/.velmoro-LINK-abcdef")));
  EXPECT_EQ(read_file(dir.at("BOARD.CFG")), "the board's");
  EXPECT_EQ(remove_own_temporaries(dir.at("MISSING")), -1);
}

// A packer killed half-way leaves only a hidden entry of our prefix beside the archive,
// never a DOS name the next run would list as an upload, and the removal clears it.
TEST(PackerTemporaries, APackerKilledHalfWayLeavesNoDosNamedFile) {
  const struct {
    const char* adapter;
    const char* archive;
    const char* host_tool;  // the Debian packer the adapter runs, "" for our own
  } cases[] = {
      {"pkzip.exe", "GAME.ZIP", "/usr/bin/zip"},
      {"lha.exe", "GAME.LZH", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.adapter);
    if (*c.host_tool && !have_program(c.host_tool)) continue;
    TempDir dir;
    write_file(dir.at("UP/BIG.DAT"), noise(48u << 20));
    std::vector<std::string> args = {"a", "/n2", dir.at("UP/") + c.archive, dir.at("UP/BIG.DAT")};
    if (std::string(c.adapter) == "pkzip.exe") args = {"-ex", dir.at("UP/") + c.archive, dir.at("UP/BIG.DAT")};
    pid_t pid = start_in_own_session(adapter(c.adapter), args);
    ASSERT_GT(pid, 0);
    // Killed, session and all, once the packer has started writing.
    for (int i = 0; i < 2000 && written_besides(dir.at("UP"), {"BIG.DAT"}).empty(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    kill(-pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::vector<std::string> left = written_besides(dir.at("UP"), {"BIG.DAT"});
    ASSERT_FALSE(left.empty()) << "the packer was done before it was killed";
    for (const std::string& entry : left) {
      EXPECT_EQ(entry.rfind(OWN_TEMPORARY_PREFIX, 0), 0u) << entry;
    }
    EXPECT_GT(remove_own_temporaries(dir.at("UP")), 0);
    EXPECT_EQ(tree_of(dir.at("UP")), std::vector<std::string>{"BIG.DAT"});
  }
}

namespace {

using EarlierRunTest = BoardTest;

}  // namespace

// The next run clears what a killed run left in the upload and the board directory, says
// so, and still takes a caller's upload that looks like zip's temporary.
TEST_F(EarlierRunTest, TheNextRunRemovesAKilledRunsTemporariesAndNothingElse) {
  write_file(uploads_dir() + "/.velmoro-GAME.ZIP-Q9w8E7/ziE9SUTX", "zip's half archive");
  write_file(uploads_dir() + "/.velmoro-GAME.LZH-a1B2c3", "half an archive");
  write_file(board(".velmoro-uplist.bbs-k3j4h5"), "half a list");
  write_file(uploads_dir() + "/.hidden", "someone else's");
  add_upload("ZIE9SUTX", "a caller's upload");
  std::string cfg = read_file(board("velmoro.cfg"));
  EXPECT_EQ(run_velmoro({"C", uploads_dir()}), 0);
  EXPECT_EQ(list_dir(uploads_dir()), (std::vector<std::string>{".hidden", "ZIE9SUTX"}));
  EXPECT_EQ(read_file(uploads_dir() + "/ZIE9SUTX"), "a caller's upload");
  EXPECT_FALSE(host_exists(board(".velmoro-uplist.bbs-k3j4h5")));
  EXPECT_EQ(read_file(board("velmoro.cfg")), cfg);
  EXPECT_NE(log_text().find("Removed 3 temporary file(s) that an earlier run left.\r\n"), std::string::npos)
      << log_text();
  EXPECT_NE(log_text().find(" uploaded the file ZIE9SUTX\r\n"), std::string::npos) << log_text();
}

// A pack that finishes leaves only the archive, readable as any new file is (zip makes the
// archive private when its temporary lies in another directory).
TEST(PackerTemporaries, AFinishedPackLeavesOnlyTheArchiveWithTheUsualMode) {
  const struct {
    const char* adapter;
    std::vector<std::string> options;
    const char* archive;
    const char* host_tool;
  } cases[] = {
      {"pkzip.exe", {"-ex"}, "GAME.ZIP", "/usr/bin/zip"},
      {"lha.exe", {"a", "/n2"}, "GAME.LZH", ""},
  };
  mode_t mask = umask(022);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.adapter);
    if (*c.host_tool && !have_program(c.host_tool)) continue;
    TempDir dir;
    write_file(dir.at("UP/A.TXT"), "some text");
    std::vector<std::string> args = c.options;
    args.push_back(dir.at("UP/") + c.archive);
    args.push_back(dir.at("UP/A.TXT"));
    EXPECT_EQ(run_program(adapter(c.adapter), args).code, 0);
    EXPECT_EQ(list_dir(dir.at("UP")), (std::vector<std::string>{"A.TXT", c.archive}));
    EXPECT_EQ(fs::status(dir.at("UP/") + c.archive).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
  }
  umask(mask);
}
