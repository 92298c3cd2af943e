#pragma once
// Pointing a board's tool settings at one directory, as the tests' and benchmarks' boards
// do: the fake tool's copies, or the built adapters.
#include <string>

#include "common/config.hpp"

// The archivers' directories (line 4 and 7 serve the unpackers too), RECOM's and TDCHECK's.
void point_archivers_at(Config& c, const std::string& dir);
// Those, GIFTEST's, VALIDATE's and SLMAIL's: every tool the settings name by directory.
void point_tools_at(Config& c, const std::string& dir);
