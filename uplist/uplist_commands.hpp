#pragma once
// velmoro-uplist's two commands on a board's UPLIST.BBS: "create DIR" makes an empty one,
// never over an existing file; "list DIR" shows its records.
#include <string>
#include <vector>

enum UplistExit { UPLIST_DONE = 0, UPLIST_FAILED = 1, UPLIST_USAGE = 2 };

constexpr const char* UPLIST_FILE_NAME = "UPLIST.BBS";

// Runs the command of the arguments (the program's name left out); what it prints goes
// into out, its errors (each a line naming the file) into err.
UplistExit run_uplist(const std::vector<std::string>& args, std::string& out, std::string& err);
