#pragma once
// A whole run of velmoro, from the command line to the closing pause.

#include "velmoro/driver/command_line.hpp"

constexpr const char* CONFIG_FILE = "velmoro.cfg";

// Runs velmoro with its command line; returns the exit code of a normal run (0) or of a
// start-up error (1). Fatal errors end the process through fatal_exit.
int velmoro_main(int argc, char** argv);
// Changes a caller makes to the settings just read from velmoro.cfg, for its run alone.
using SettingsAdjustment = void (*)();
// Everything from velmoro.cfg on, for the uploads of line.upload_dir, with the board lock
// held by the caller: returns 1 when velmoro.cfg cannot be read, else 0.
int run_board(const CommandLine& line, SettingsAdjustment adjust = nullptr);
