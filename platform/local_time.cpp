#include "platform/local_time.hpp"

#include <time.h>

namespace {

struct LocalTime {
  int year, month, day, hour, minute, second;
};

bool g_fixed = false;     // set by clock_fix_local_time
LocalTime g_fixed_time{};  // what clock_local_time reports while fixed

LocalTime host_local_time() {
  time_t now = time(nullptr);
  struct tm local = {};
  if (!localtime_r(&now, &local)) return LocalTime{1980, 1, 1, 0, 0, 0};
  return LocalTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                   local.tm_hour,        local.tm_min,     local.tm_sec};
}

}  // namespace

void clock_local_time(int& year, int& month, int& day, int& hour, int& minute, int& second) {
  LocalTime now = g_fixed ? g_fixed_time : host_local_time();
  year = now.year;
  month = now.month;
  day = now.day;
  hour = now.hour;
  minute = now.minute;
  second = now.second;
}

void clock_fix_local_time(int year, int month, int day, int hour, int minute, int second) {
  g_fixed = true;
  g_fixed_time = LocalTime{year, month, day, hour, minute, second};
}

void clock_release_local_time() { g_fixed = false; }
