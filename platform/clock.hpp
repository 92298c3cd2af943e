#pragma once
// Milliseconds since program start, and sleeping. Tests switch to an instant clock in
// which sleeping advances the time at once.
#include <cstdint>

int64_t clock_ms();
void clock_sleep_ms(int64_t ms);
// true: the instant test clock (starting at 0); false: the real clock.
void clock_use_instant(bool instant);
// Advances the instant clock without sleeping (tests).
void clock_advance_ms(int64_t ms);

// The host's local date and time: four-digit year, month 1-12, day 1-31, hour 0-23.
void clock_local_time(int& year, int& month, int& day, int& hour, int& minute, int& second);
// Makes clock_local_time report this moment until clock_release_local_time (tests).
void clock_fix_local_time(int year, int month, int day, int hour, int minute, int second);
void clock_release_local_time();
