#pragma once
// A whole run of velmoro, from the command line to the closing pause.

constexpr const char* CONFIG_FILE = "velmoro.cfg";

// Runs velmoro with its command line; returns the exit code of a normal run (0) or of a
// start-up error (1). Fatal errors end the process through fatal_exit.
int velmoro_main(int argc, char** argv);
