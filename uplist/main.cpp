// velmoro-uplist create DIR | list DIR: makes an empty UPLIST.BBS in DIR (never over an
// existing one) or lists its records, a name and a description a line.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/program_info.hpp"
#include "uplist/uplist_commands.hpp"

namespace {

// A wrong command line shows these lines on standard error.
constexpr const char* USAGE =
    "Usage: velmoro-uplist create DIR\n"
    "  or:  velmoro-uplist list DIR\n"
    "  or:  velmoro-uplist --help\n"
    "  or:  velmoro-uplist --version\n";
constexpr const char* HELP_BODY =
    "\n"
    "create  makes an empty UPLIST.BBS in DIR; an existing one is left as it is (exit 1).\n"
    "list    prints each record of DIR's UPLIST.BBS: its name, then its description,\n"
    "        control characters shown as ^X.\n"
    "\n"
    "Options:\n"
    "  --help       show this help and exit\n"
    "  --version    show the version and exit\n"
    "\n"
    "Exit status: 0 done; 1 the file could not be made or read; 2 a wrong command line.\n"
    "\n"
    "Example, as the board's user:\n"
    "  velmoro-uplist create /srv/bbs && velmoro-uplist list /srv/bbs\n"
    "\n"
    "See velmoro(1).\n";

}  // namespace

int main(int argc, char** argv) {
  if (print_program_info(argc, argv, {"velmoro-uplist", "", std::string(USAGE) + HELP_BODY})) return 0;
  std::string out, err;
  UplistExit code = run_uplist(std::vector<std::string>(argv + 1, argv + argc), out, err);
  std::fputs(out.c_str(), stdout);
  std::fputs(code == UPLIST_USAGE ? USAGE : err.c_str(), stderr);
  return code;
}
