#pragma once
// Testing GIF pictures.
#include <string>

constexpr int GIF_TOO_SMALL = 40;
constexpr int GIF_TOO_FEW_COLORS = 50;
constexpr int GIF_LITE_REFUSED = 60;

// 0 passed; 40, 50 or 60 refused by the minimums; other values GIFTEST's failure.
int test_gif(const std::string& path, const std::string& name);
