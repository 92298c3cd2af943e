// Whether standard error is the terminal the screen is drawn on: only then does an error
// stay off standard error, since the screen shows it and a line would land inside it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/screen.hpp"

namespace {

// A pseudo-terminal's two ends; the slave opened on demand, as /dev/tty and a shell's
// descriptor are separate opens of one terminal.
struct Pty {
  Pty() {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0) name = ptsname(master);
  }
  ~Pty() {
    if (master >= 0) close(master);
  }
  int open_slave() const { return open(name.c_str(), O_RDWR | O_NOCTTY); }
  int master = -1;
  std::string name;
};

// Puts fd on standard error for the test's length.
class StandardErrorOn {
 public:
  explicit StandardErrorOn(int fd) : saved_(dup(STDERR_FILENO)) { dup2(fd, STDERR_FILENO); }
  ~StandardErrorOn() {
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }

 private:
  int saved_;
};

}  // namespace

TEST(ScreenStandardError, OnlyTheScreensOwnTerminalCounts) {
  Pty screen_terminal;
  Pty other_terminal;
  if (screen_terminal.name.empty() || other_terminal.name.empty()) GTEST_SKIP() << "no pseudo-terminals here";
  int drawn = screen_terminal.open_slave();
  int same = screen_terminal.open_slave();
  int other = other_terminal.open_slave();
  std::FILE* file = std::tmpfile();
  ASSERT_GE(drawn, 0);
  struct Case {
    const char* what;
    int screen_fd;  // -1: nothing drawn
    int error_fd;
    bool expected;
  };
  const Case cases[] = {
      {"the same terminal, opened twice", drawn, same, true},
      {"another terminal", drawn, other, false},
      {"standard error in a file", drawn, fileno(file), false},
      {"no screen drawn", -1, same, false},
      {"the screen drawn into a file, standard error the file", fileno(file), fileno(file), false},
  };
  for (const Case& c : cases) {
    screen_render_to_fd(c.screen_fd);
    bool shared;
    {
      StandardErrorOn redirected(c.error_fd);
      shared = screen_draws_on_standard_error();
    }
    screen_render_to_fd(-1);
    EXPECT_EQ(shared, c.expected) << c.what;
  }
  std::fclose(file);
  close(drawn);
  close(same);
  close(other);
}
