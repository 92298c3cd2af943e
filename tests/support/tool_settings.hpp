#pragma once
// The settings of the tests' and benchmarks' boards: their tools pointed at one directory
// (the fake tool's copies, or the built adapters), and the board's files written from them.
#include <string>

#include "common/config.hpp"

// The archivers' directories (line 4 and 7 serve the unpackers too), RECOM's and TDCHECK's.
void point_archivers_at(Config& c, const std::string& dir);
// Those, GIFTEST's, VALIDATE's and SLMAIL's: every tool the settings name by directory.
void point_tools_at(Config& c, const std::string& dir);
// velsetup's defaults for a board in dir whose uploads are only tested: the work and
// holding directories in dir, and no scanner, conversion, date test, mail, description
// or comment.
Config tested_only_settings(const std::string& dir);
// Writes the settings as dir's velmoro.cfg, with DOS line ends, and an empty REJECT.DAT
// and REMOVE.DAT beside it.
void write_board_settings(const std::string& dir, const Config& c);
