// The instant test clock, and that sleeping shows the screen first.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/clock.hpp"
#include "platform/screen.hpp"

namespace {

class ClockTest : public ::testing::Test {
 protected:
  void SetUp() override { clock_use_instant(true); }
  void TearDown() override { clock_use_instant(false); }
};

TEST_F(ClockTest, InstantClockStartsAtZeroAndMovesOnlyWhenTold) {
  struct Step {
    bool sleep;  // false: clock_advance_ms
    int64_t ms;
    int64_t want;
  };
  const Step steps[] = {{true, 250, 250}, {false, 1000, 1250}, {true, 0, 1250},
                        {true, -40, 1250}, {false, -5, 1250},  {true, 1, 1251}};
  EXPECT_EQ(0, clock_ms());
  for (const Step& step : steps) {
    step.sleep ? clock_sleep_ms(step.ms) : clock_advance_ms(step.ms);
    EXPECT_EQ(step.want, clock_ms()) << (step.sleep ? "sleep " : "advance ") << step.ms;
  }
}

TEST_F(ClockTest, SwitchingToInstantStartsAgainAtZero) {
  clock_advance_ms(5000);
  clock_use_instant(true);
  EXPECT_EQ(0, clock_ms());
}

TEST_F(ClockTest, RealClockCountsFromProgramStartAndNeverGoesBack) {
  clock_use_instant(false);
  int64_t first = clock_ms();
  int64_t second = clock_ms();
  EXPECT_GE(first, 0);
  EXPECT_GE(second, first);
}

TEST_F(ClockTest, SleepingFlushesTheScreenFirst) {
  screen_reset();
  std::FILE* file = std::tmpfile();
  screen_render_to_fd(fileno(file));
  screen_set_cursor(2, 5);
  screen_write_cell('W', 0x07);
  clock_sleep_ms(100);
  screen_render_to_fd(-1);
  std::rewind(file);
  char buffer[256] = {};
  size_t n = std::fread(buffer, 1, sizeof buffer - 1, file);
  std::fclose(file);
  screen_reset();
  EXPECT_EQ("\x1b[2;5H\x1b[0;37;40mW\x1b[2;5H", std::string(buffer, n));
}

}  // namespace
