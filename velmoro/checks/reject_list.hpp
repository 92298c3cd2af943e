#pragma once
// Unwanted names, listed by the operator in REJECT.DAT.
#include <cstddef>
#include <string>

// The operator's list of unwanted names, in the current directory.
constexpr const char* REJECT_LIST_FILE = "reject.dat";
// Longest entry of REJECT.DAT; a longer one could never occur in an 8.3 name and is skipped.
constexpr size_t REJECT_ENTRY_MAX = 15;

// Non-zero when REJECT.DAT lists the name; the upload is then deleted.
int check_reject_list(const std::string& name);
