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
