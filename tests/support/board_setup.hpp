#pragma once
// The boards of the tests and benchmarks: their settings, with the tools pointed at one
// directory (the fake tool's copies, or the built adapters), and the board's files written
// from them.
#include <string>

#include "common/config.hpp"

// The archivers' directories (line 4 and 7 serve the unpackers too), RECOM's and TDCHECK's.
void point_archivers_at(Config& c, const std::string& dir);
// Those, GIFTEST's, VALIDATE's and SLMAIL's: every tool the settings name by directory.
void point_tools_at(Config& c, const std::string& dir);
// velsetup's defaults for a board in dir: the work and holding directories in dir.
Config board_settings(const std::string& dir);
// Those for a board whose uploads are only tested: no scanner, conversion, date test,
// mail, description or comment.
Config tested_only_settings(const std::string& dir);
// Writes the settings as dir's velmoro.cfg, with DOS line ends.
void write_board_config(const std::string& dir, const Config& c);
// velmoro.cfg, and an empty REJECT.DAT, COMPRESS.DAT and REMOVE.DAT beside it.
void write_board_settings(const std::string& dir, const Config& c);
