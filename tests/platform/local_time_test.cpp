// The local date and time of the host, and the seam that fixes it for tests.
#include <gtest/gtest.h>

#include "platform/local_time.hpp"

TEST(LocalTimeTest, TheHostTimeIsADateAndTimeOfDay) {
  clock_release_local_time();
  int year, month, day, hour, minute, second;
  clock_local_time(year, month, day, hour, minute, second);
  EXPECT_GE(year, 2020);
  EXPECT_TRUE(month >= 1 && month <= 12) << month;
  EXPECT_TRUE(day >= 1 && day <= 31) << day;
  EXPECT_TRUE(hour >= 0 && hour <= 23) << hour;
  EXPECT_TRUE(minute >= 0 && minute <= 59) << minute;
  EXPECT_TRUE(second >= 0 && second <= 60) << second;
}

TEST(LocalTimeTest, AFixedTimeHoldsUntilReleased) {
  clock_fix_local_time(1993, 3, 7, 9, 5, 42);
  int year, month, day, hour, minute, second;
  clock_local_time(year, month, day, hour, minute, second);
  EXPECT_EQ(year * 10000 + month * 100 + day, 19930307);
  EXPECT_EQ(hour * 10000 + minute * 100 + second, 90542);
  clock_release_local_time();
  clock_local_time(year, month, day, hour, minute, second);
  EXPECT_NE(year, 1993);
}
