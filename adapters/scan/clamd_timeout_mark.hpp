#pragma once
// Remembering, across the scanner calls of one velmoro run, that clamd took a scan and
// never answered it: each upload is scanned by a process of its own, and a hung clamd
// would otherwise cost the whole tool time limit once per upload.
#include <string>

namespace adapters {

// The mark's file in the board's directory.
constexpr const char* CLAMD_TIMEOUT_FILE_NAME = "clamd-timeout.txt";

// The mark's path; "" when the scanner was not started by velmoro (VELMORO_BOARD_DIR
// unset): a scanner run by hand neither leaves nor heeds a mark.
std::string clamd_timeout_file();
// True when the mark names this run: the process that started this scanner, by its id
// and its start time, so that a later run (another process, or the same id reused) starts
// afresh. A mark that cannot be read, or holds anything else, is no mark.
bool clamd_timed_out_this_run();
// Leaves the mark for this run; quietly nothing when it cannot be written.
void remember_clamd_timeout();

}  // namespace adapters
