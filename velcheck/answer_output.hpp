#pragma once
// How velcheck hands its answer to the board: standard output for the program that called
// it, standard error for its log.
#include <string>

#include "velcheck/velcheck.hpp"

// The one JSON object of --json, on one line.
std::string answer_json(const VelcheckAnswer& answer);
// Standard output without --json: the file's path on a pass, else nothing.
std::string answer_path_line(const VelcheckAnswer& answer);
// Standard error: the recoveries, then one "velcheck: " line per reason, control
// characters escaped.
std::string answer_reason_lines(const VelcheckAnswer& answer);
