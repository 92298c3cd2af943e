#pragma once
// What is wrong in the text of velmoro.cfg, line by line. The readers take any text, the
// way the C library's scanning would, so a wrong line shifts or cuts settings silently;
// this says which line and what, for the operator.
#include <string>
#include <vector>

struct ConfigProblem {
  int line;          // 1 to 36
  std::string what;  // "\"abc\" is not a number"
};

// The problems, in line order, at most one a line; lines after the 36th are not read.
std::vector<ConfigProblem> check_config_text(const std::string& text);
// "velmoro.cfg line 18: \"abc\" is not a number", its control characters escaped.
std::string config_problem_text(const std::string& file_name, const ConfigProblem& problem);
