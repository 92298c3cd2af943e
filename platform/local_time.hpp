#pragma once
// The host's local date and time, which tests can fix.

// The host's local date and time: four-digit year, month 1-12, day 1-31, hour 0-23.
void clock_local_time(int& year, int& month, int& day, int& hour, int& minute, int& second);
// Makes clock_local_time report this moment until clock_release_local_time (tests).
void clock_fix_local_time(int year, int month, int day, int hour, int minute, int second);
void clock_release_local_time();
