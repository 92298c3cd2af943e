// Stand-ins for the content checks until they are built: each lets the upload go on.
#include "velmoro/checks/gif_test.hpp"
#include "velmoro/checks/reject_list.hpp"
#include "velmoro/checks/virus_scan.hpp"

int check_reject_list(const std::string&) { return 0; }
int test_file_dates(const std::string&) { return 0; }
int scan_for_viruses(const std::string&) { return 0; }
int test_gif(const std::string&, const std::string&) { return 0; }
