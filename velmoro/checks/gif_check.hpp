#pragma once
// Testing GIF pictures: GIFTEST's verdict, then the operator's minimums and the GIFLITE mark.
#include <string>

constexpr int GIF_TOO_SMALL = 40;
constexpr int GIF_TOO_FEW_COLORS = 50;
constexpr int GIF_LITE_REFUSED = 60;

// GIFTEST's statuses that the stage gives a meaning of its own.
constexpr int GIFTEST_PASSED = 0;
constexpr int GIFTEST_HEADER_INVALID = 1;
constexpr int GIFTEST_NOT_FOUND = 5;
constexpr int GIFTEST_PASSED_TOO = 10;
constexpr int GIFTEST_UNKNOWN_ERROR = 255;

// 0 passed; 40, 50 or 60 refused by the minimums; other values GIFTEST's failure. A picture
// shorter than its header counts as GIFTEST's "header invalid" (1). 5, 255 and 120 (the
// check not made) have the picture held back in the holding directory, never deleted; every
// other failure has it disposed of as failed_action says.
int test_gif(const std::string& path, const std::string& name);
