#include "platform/clock.hpp"

#include <chrono>
#include <thread>

#include "platform/screen.hpp"

namespace {

using steady = std::chrono::steady_clock;

steady::time_point start_time() {
  static const steady::time_point start = steady::now();
  return start;
}

// Taken during static initialisation so that time counts from program start.
const steady::time_point g_start = start_time();
bool g_instant = false;      // set by clock_use_instant
int64_t g_instant_ms = 0;    // the instant clock; advanced by sleeping and clock_advance_ms

}  // namespace

int64_t clock_ms() {
  if (g_instant) return g_instant_ms;
  auto elapsed = steady::now() - start_time();
  return std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
}

void clock_sleep_ms(int64_t ms) {
  // Whatever the program drew must be visible while it waits.
  screen_flush();
  if (ms <= 0) return;
  if (g_instant) {
    g_instant_ms += ms;
  } else {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }
}

void clock_use_instant(bool instant) {
  g_instant = instant;
  g_instant_ms = 0;
}

void clock_advance_ms(int64_t ms) {
  if (ms > 0) g_instant_ms += ms;
}
