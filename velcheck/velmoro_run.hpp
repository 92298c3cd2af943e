#pragma once
// Running the velmoro program for velcheck, and the stop signals velcheck passes on to it.
#include <string>

// Catches SIGINT, SIGTERM, SIGHUP and SIGQUIT from now on (without SA_RESTART, so that a
// wait wakes up), to be passed on to velmoro.
void catch_stop_signals();
// The stop signal caught, or 0.
int stop_signal_caught();
// Runs velmoro_path as "velmoro N UPLOAD_DIR [CALLER]" and waits: in a session of its own,
// so that it draws on no terminal, with its plain output discarded. Returns its exit code, 256 + the signal that ended it, or -1 when it
// could not be started.
int run_velmoro(const std::string& velmoro_path, const std::string& upload_dir, const std::string& caller);
