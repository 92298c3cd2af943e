// Runs on one board take turns: the lock file, the wait and its bound.
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>

#include "platform/clock.hpp"
#include "platform/file_lock.hpp"
#include "platform/screen.hpp"
#include "tests/support/board_fixture.hpp"
#include "tests/support/test_support.hpp"
#include "velmoro/driver/board_lock.hpp"
#include "velmoro/state/run_state.hpp"

namespace fs = std::filesystem;

namespace {

const std::string BUSY_ERROR = "ERROR: Another node is still processing uploads on this board!";

class BoardLockTest : public BoardTest {
 protected:
  void TearDown() override {
    lock_file_close(other_node_);
    board_lock_set_wait_limit_ms(0);
    BoardTest::TearDown();
  }
  // Another node's run holding the board: its own descriptor on the lock file.
  void other_node_holds_the_board() {
    other_node_ = lock_file_open(board("velmoro.lck"));
    ASSERT_EQ(lock_file_try(other_node_), LockAttempt::TAKEN);
  }

  int other_node_ = NO_LOCK_FILE;
};

}  // namespace

TEST(FileLock, OneHolderAtATimeAndNoneInherited) {
  TempDir dir;
  int first = lock_file_open(dir.at("board.lck"));
  int second = lock_file_open(dir.at("board.lck"));
  ASSERT_NE(first, NO_LOCK_FILE);
  ASSERT_NE(second, NO_LOCK_FILE);
  EXPECT_TRUE(fcntl(first, F_GETFD) & FD_CLOEXEC) << "a child program would hold the lock";
  EXPECT_EQ(lock_file_try(first), LockAttempt::TAKEN);
  EXPECT_EQ(lock_file_try(second), LockAttempt::BUSY);
  lock_file_close(first);
  EXPECT_EQ(lock_file_try(second), LockAttempt::TAKEN);
  lock_file_close(second);
  EXPECT_EQ(lock_file_open(dir.at("missing/board.lck")), NO_LOCK_FILE);
}

TEST_F(BoardLockTest, AFinishedRunLeavesTheBoardFree) {
  add_upload("GAME.ZIP");
  EXPECT_EQ(run_velmoro({"N", uploads_dir()}), 0);
  other_node_holds_the_board();
}

// The wait runs on the program clock, so the instant clock shows its whole length.
TEST_F(BoardLockTest, ABoardThatStaysBusyEndsTheRunTouchingNothing) {
  struct Case {
    const char* mode;
    int64_t limit_ms;  // 0: the built-in bound
    int64_t waited_ms;
  };
  const Case cases[] = {{"N", 0, 10 * 60 * 1000}, {"C", 2500, 2500}};
  add_upload("GAME.ZIP");
  other_node_holds_the_board();
  std::vector<std::string> before = list_dir(dir_.path());
  for (const Case& c : cases) {
    fs::remove(board("velmoro.log"));
    screen_reset();
    clock_use_instant(true);
    run_state = RunState{};
    board_lock_set_wait_limit_ms(c.limit_ms);
    TempDir drawn;
    int fd = open(drawn.at("screen").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    screen_render_to_fd(fd);
    EXPECT_EQ(run_velmoro({c.mode, uploads_dir(), "JOHN_DOE"}), 1) << c.mode;
    screen_render_to_fd(-1);
    close(fd);
    EXPECT_GE(clock_ms(), c.waited_ms) << c.mode;
    EXPECT_LT(clock_ms(), c.waited_ms + 2 * BOARD_LOCK_RETRY_MS) << c.mode << ": no pause after the error";
    EXPECT_EQ(row(1), BUSY_ERROR) << c.mode;
    EXPECT_EQ(attr(1, 1), 0x8C) << c.mode;
    EXPECT_EQ(cursor_row(), 3) << c.mode;
    EXPECT_EQ(log_text(), BUSY_ERROR + "\r\n") << c.mode;
    EXPECT_FALSE(run_state.config_loaded) << c.mode << ": velmoro.cfg is the other run's";
    std::vector<std::string> after = list_dir(dir_.path());
    after.erase(std::find(after.begin(), after.end(), "velmoro.log"));
    EXPECT_EQ(after, before) << c.mode;
    EXPECT_EQ(list_dir(uploads_dir()), std::vector<std::string>{"GAME.ZIP"}) << c.mode;
    bool notice = read_file(drawn.at("screen")).find("Another node is processing uploads") != std::string::npos;
    EXPECT_EQ(notice, std::string(c.mode) == "C") << c.mode << ": the notice shows in screen mode only";
  }
}

// Plain mode draws no screen, so the wait and its end are said on standard error; screen
// mode says them there too when standard error is not the screen's terminal.
TEST_F(BoardLockTest, TheWaitAndGivingUpAreSaidOnStandardError) {
  add_upload("GAME.ZIP");
  other_node_holds_the_board();
  for (const char* mode : {"N", "C"}) {
    screen_reset();
    run_state = RunState{};
    board_lock_set_wait_limit_ms(1500);
    testing::internal::CaptureStderr();
    EXPECT_EQ(run_velmoro({mode, uploads_dir(), "JOHN_DOE"}), 1) << mode;
    std::string err = testing::internal::GetCapturedStderr();
    size_t waiting = err.find("velmoro: Another node is processing uploads on this board.  Waiting");
    size_t gave_up = err.find("velmoro: " + BUSY_ERROR + "\n");
    EXPECT_NE(waiting, std::string::npos) << mode << ": " << err;
    EXPECT_NE(gave_up, std::string::npos) << mode << ": " << err;
    EXPECT_LT(waiting, gave_up) << mode;
    if (std::string(mode) == "N") {
      EXPECT_NE(err.find("(at most 2 seconds)"), std::string::npos) << err;
    }
    EXPECT_EQ(list_dir(uploads_dir()), std::vector<std::string>{"GAME.ZIP"}) << mode;
  }
}

// A run that gets the board at once says nothing about waiting.
TEST_F(BoardLockTest, AFreeBoardIsTakenWithoutAWord) {
  testing::internal::CaptureStderr();
  take_board_lock(false);
  release_board_lock();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// A lock file that cannot be opened (here a directory in its place; for a board made by
// root, the permission) says why on standard error, where a board without a terminal sees
// it, even when the log cannot be written either; the board keeps its files.
TEST_F(BoardLockTest, ALockFileThatCannotBeOpenedSaysWhyOnStandardError) {
  add_upload("GAME.ZIP");
  fs::create_directories(board("velmoro.lck"));
  fs::create_directories(board("velmoro.log"));
  std::vector<std::string> before = list_dir(dir_.path());
  testing::internal::CaptureStderr();
  EXPECT_EQ(run_velmoro({"N", uploads_dir(), "JOHN_DOE"}), 1);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("velmoro: cannot open velmoro.lck in the board directory: Is a directory"),
            std::string::npos) << err;
  EXPECT_NE(err.find("velmoro: ERROR: Could not lock VELMORO.LCK in the board directory!\n"),
            std::string::npos) << err;
  EXPECT_NE(err.find("velmoro: ERROR: Log file open failed!"), std::string::npos) << err;
  EXPECT_EQ(list_dir(dir_.path()), before);
  EXPECT_EQ(list_dir(uploads_dir()), std::vector<std::string>{"GAME.ZIP"});
  EXPECT_FALSE(run_state.config_loaded);
}
