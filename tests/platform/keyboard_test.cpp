// The keyboard: terminal bytes decoded into DOS key codes (through a pipe and a pseudo
// terminal standing in for /dev/tty), echo, line input, raw mode and its undoing, and the
// script that tests type with.
#include "platform/keyboard.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/process.hpp"
#include "platform/screen.hpp"
#include "tests/support/board_fixture.hpp"
#include "tests/support/test_support.hpp"

namespace {

class KeyboardTest : public ::testing::Test {
 public:
  void SetUp() override {
    screen_close_terminal();
    screen_reset();
    process_set_exit_hook([](int code) { throw RunEnded{code}; });
    keyboard_use_script(false);
    ASSERT_EQ(pipe(pipe_), 0);
    keyboard_read_from_fd(pipe_[0]);
  }
  void TearDown() override {
    keyboard_read_from_fd(-1);
    keyboard_use_script(false);
    process_set_exit_hook(nullptr);
    if (pipe_[0] >= 0) close(pipe_[0]);
    if (pipe_[1] >= 0) close(pipe_[1]);
  }
  void send(const std::string& bytes) {
    ASSERT_EQ(write(pipe_[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  std::vector<int> read_keys(size_t count) {
    std::vector<int> codes;
    while (codes.size() < count) codes.push_back(keyboard_read_key());
    return codes;
  }

  int pipe_[2] = {-1, -1};
};

struct Decoding {
  const char* bytes;
  std::vector<int> codes;
};

const Decoding DECODINGS[] = {
    {"a", {'a'}},
    {"Q", {'Q'}},
    {"\r", {13}},
    {"\x7f", {8}},
    {"\b", {8}},
    {"\x1b[A", {0, SCAN_UP}},
    {"\x1b[B", {0, SCAN_DOWN}},
    {"\x1b[C", {0, SCAN_RIGHT}},
    {"\x1b[D", {0, SCAN_LEFT}},
    {"\x1b[H", {0, SCAN_HOME}},
    {"\x1b[F", {0, SCAN_END}},
    {"\x1bOA", {0, SCAN_UP}},
    {"\x1bOD", {0, SCAN_LEFT}},
    {"\x1bOF", {0, SCAN_END}},
    {"\x1b[1~", {0, SCAN_HOME}},
    {"\x1b[2~", {0, SCAN_INSERT}},
    {"\x1b[3~", {0, SCAN_DELETE}},
    {"\x1b[4~", {0, SCAN_END}},
    {"\x1b[5~", {0, SCAN_PGUP}},
    {"\x1b[6~", {0, SCAN_PGDN}},
    {"\x1bOP", {0, 59}},
    {"\x1bOS", {0, 62}},
    {"\x1b[15~", {0, 63}},
    {"\x1b[17~", {0, 64}},
    {"\x1b[21~", {0, 68}},
    {"\x1b[[A", {0, 59}},
    {"\x1b[[E", {0, 63}},
    {"\x1b[1;5C", {0, SCAN_RIGHT}},
    {"\x1b[3;2~", {0, SCAN_DELETE}},
    {"\x1b[99~", {}},
    {"\x1b[200~", {}},
    {"\x1bx", {27, 'x'}},
    {"\xC3\xA9", {}},
    {"\xE2\x82\xAC"
     "b",
     {'b'}},
    {"\x1b[6~\x1b[5~q", {0, SCAN_PGDN, 0, SCAN_PGUP, 'q'}},
};

}  // namespace

TEST_F(KeyboardTest, TerminalBytesBecomeDosKeyCodes) {
  for (const Decoding& decoding : DECODINGS) {
    // A sentinel after the bytes shows that the sequence was taken whole.
    send(std::string(decoding.bytes) + "Z");
    std::vector<int> expected = decoding.codes;
    expected.push_back('Z');
    EXPECT_EQ(read_keys(expected.size()), expected) << decoding.bytes + 1;
  }
}

// The wait for a key wakes on a resize and repaints the page before any key comes.
TEST_F(KeyboardTest, AResizeWhileWaitingForAKeyRepaintsAtOnce) {
  screen_watch_resize();
  screen_repaint_if_resized();  // one left by an earlier test
  TempDir dir;
  std::string drawn = dir.at("terminal");
  int fd = open(drawn.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(fd, 0);
  screen_render_to_fd(fd);
  screen_set_cursor(5, 10);
  screen_write_cell('X', 0x1E);
  screen_flush();
  auto drawn_size = [&] { return std::filesystem::file_size(drawn); };
  const auto before = drawn_size();
  std::atomic<bool> repainted_before_the_key{false};
  std::thread resizer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    kill(getpid(), SIGWINCH);
    for (int i = 0; i < 200 && !repainted_before_the_key; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      repainted_before_the_key = drawn_size() > before + 2000;  // all 2000 cells again
    }
    send("k");
  });
  EXPECT_EQ(keyboard_read_key(), 'k');
  resizer.join();
  screen_render_to_fd(-1);
  close(fd);
  EXPECT_TRUE(repainted_before_the_key);
  EXPECT_EQ(screen_char_at(0, 5, 10), 'X');
}

TEST_F(KeyboardTest, LoneEscIsToldFromASequenceByItsPause) {
  send("\x1b");
  EXPECT_EQ(keyboard_read_key(), KEY_ESC);
  send("\x1b[6~");
  EXPECT_EQ(read_keys(2), (std::vector<int>{0, SCAN_PGDN}));
}

TEST_F(KeyboardTest, LineInputFromTheTerminalLeavesLaterKeysWaiting) {
  send("42\rA");
  EXPECT_EQ(keyboard_read_line(LINE_INPUT_MAX), "42");
  EXPECT_EQ(keyboard_read_key(), 'A');
  // Erase keys in the line still erase; the line keeps at most max_length characters.
  send(
      "12\x7f"
      "3\b4\n");
  EXPECT_EQ(keyboard_read_line(LINE_INPUT_MAX), "14");
  send("123456789\r");
  EXPECT_EQ(keyboard_read_line(4), "1234");
}

TEST_F(KeyboardTest, InputThatEndsEndsTheProgram) {
  close(pipe_[1]);
  pipe_[1] = -1;
  try {
    keyboard_read_key();
    FAIL() << "no key can come";
  } catch (const RunEnded& ended) {
    EXPECT_EQ(ended.code, KEYBOARD_LOST_EXIT);
  }
}

TEST_F(KeyboardTest, EchoWritesAtTheCursorInTheCellsColours) {
  keyboard_use_script(true);
  screen_set_cursor(6, 67);
  screen_write_cell(' ', 0x07);
  screen_set_cursor(6, 68);
  screen_write_cell(' ', 0x1E);
  screen_set_cursor(6, 67);
  keyboard_script_keys({'x', 'Y', 0, SCAN_PGDN, 13});
  EXPECT_EQ(keyboard_read_key_echo(), 'x');
  EXPECT_EQ(screen_char_at(0, 6, 67), 'x');
  EXPECT_EQ(screen_attr_at(0, 6, 67), 0x07);
  EXPECT_EQ(keyboard_read_key_echo(), 'Y');
  EXPECT_EQ(screen_char_at(0, 6, 68), 'Y');
  EXPECT_EQ(screen_attr_at(0, 6, 68), 0x1E);
  EXPECT_EQ(keyboard_read_key_echo(), 0) << "the extended prefix is not shown";
  EXPECT_EQ(keyboard_read_key_echo(), SCAN_PGDN);
  EXPECT_EQ(screen_char_at(0, 6, 69), 'Q') << "its scan code is, as DOS echoes it";
  EXPECT_EQ(keyboard_read_key_echo(), 13);
  int row, col;
  screen_get_cursor(row, col);
  EXPECT_EQ(row, 6);
  EXPECT_EQ(col, 1);
}

TEST_F(KeyboardTest, ScriptedLinesAreEchoedWhereTheCursorStands) {
  keyboard_use_script(true);
  screen_set_cursor(15, 75);
  for (int col = 75; col <= 80; ++col) {
    screen_set_cursor(15, col);
    screen_write_cell(' ', 0x07);
  }
  screen_set_cursor(15, 75);
  keyboard_script_line("0x10abcdef");
  EXPECT_EQ(keyboard_read_line(LINE_INPUT_MAX), "0x10abcdef");
  EXPECT_EQ(screen_row_text(0, 15).substr(74), "0x10ab") << "cut at the screen's edge";
  EXPECT_EQ(screen_attr_at(0, 15, 75), 0x07);
  int row, col;
  screen_get_cursor(row, col);
  EXPECT_EQ(row, 15);
  EXPECT_EQ(col, 1);
}

TEST_F(KeyboardTest, AnEmptyScriptEndsTheRunInsteadOfWaiting) {
  keyboard_use_script(true);
  keyboard_script_text("ab");
  keyboard_script_line("1");
  EXPECT_EQ(keyboard_script_keys_left(), 2);
  EXPECT_EQ(keyboard_read_key(), 'a');
  EXPECT_EQ(keyboard_read_key(), 'b');
  EXPECT_EQ(keyboard_read_line(10), "1");
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      if (attempt == 0) keyboard_read_key();
      if (attempt == 1) keyboard_read_line(10);
      FAIL() << "the script is empty";
    } catch (const RunEnded& ended) {
      EXPECT_EQ(ended.code, KEYBOARD_SCRIPT_ENDED_EXIT);
    }
  }
}

// A pseudo terminal: the program's side behaves as /dev/tty does.
class TerminalKeyboardTest : public ::testing::Test {
 public:
  void SetUp() override {
    screen_close_terminal();
    process_set_exit_hook([](int code) { throw RunEnded{code}; });
    keyboard_use_script(false);
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master_, 0);
    ASSERT_EQ(grantpt(master_), 0);
    ASSERT_EQ(unlockpt(master_), 0);
    slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave_, 0);
    ASSERT_EQ(tcgetattr(slave_, &original_), 0);
    keyboard_read_from_fd(slave_);
  }
  void TearDown() override {
    keyboard_read_from_fd(-1);
    keyboard_use_script(false);
    process_set_exit_hook(nullptr);
    close(slave_);
    close(master_);
  }
  void type(const std::string& bytes) {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  termios modes() const {
    termios now{};
    tcgetattr(slave_, &now);
    return now;
  }

  int master_ = -1;
  int slave_ = -1;
  termios original_{};
};

TEST_F(TerminalKeyboardTest, RawModeWhileReadingAndTheTerminalsModesAfterwards) {
  type("a");
  EXPECT_EQ(keyboard_read_key(), 'a');
  EXPECT_EQ(modes().c_lflag & (ICANON | ECHO), 0u) << "raw: no line editing, no echo";
  type("\r");
  EXPECT_EQ(keyboard_read_key(), 13) << "Enter arrives as CR";
  keyboard_restore_terminal();
  EXPECT_EQ(modes().c_lflag, original_.c_lflag);
  EXPECT_EQ(modes().c_iflag, original_.c_iflag);
  // The next read sets raw mode again.
  type("\x1b[5~");
  EXPECT_EQ(keyboard_read_key(), 0);
  EXPECT_EQ(keyboard_read_key(), SCAN_PGUP);
  EXPECT_EQ(modes().c_lflag & ICANON, 0u);
  keyboard_restore_terminal();
}

TEST_F(TerminalKeyboardTest, LineInputUsesTheTerminalsCookedMode) {
  // The terminal's own line editing: Backspace (DEL) erases before Enter ends the line.
  type(
      "5\x7f"
      "17\r");
  EXPECT_EQ(keyboard_read_line(LINE_INPUT_MAX), "17");
  EXPECT_EQ(modes().c_lflag & ICANON, 0u) << "raw again after the line";
  char echo[64] = {};
  ssize_t got = read(master_, echo, sizeof echo - 1);
  ASSERT_GT(got, 0);
  EXPECT_NE(std::string(echo, got).find("17"), std::string::npos)
      << "the terminal echoed the typing";
  keyboard_restore_terminal();
}
