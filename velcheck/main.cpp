// velcheck FILE [CALLER_NAME]: one uploaded file through velmoro's pipeline with the
// settings of the board in the current directory. Exit 0: passed, and the file's path
// (possibly converted, under a new name) on standard output; 1: the upload failed a check;
// 2: the check could not be made. Reasons go to standard error.
#include <limits.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/program_info.hpp"
#include "velcheck/velcheck.hpp"

namespace {

// A wrong command line shows these lines on standard error.
constexpr const char* USAGE =
    "Usage: velcheck FILE [CALLER_NAME]\n"
    "  or:  velcheck --help\n"
    "  or:  velcheck --version\n";
constexpr const char* HELP_BODY =
    "\n"
    "Runs FILE through velmoro's tests with the board settings of the current\n"
    "directory (velmoro.cfg and the files it names), as the velmoro installed beside\n"
    "it does.\n"
    "CALLER_NAME is the uploader, \"_\" between words.\n"
    "\n"
    "Options:\n"
    "  --help       show this help and exit\n"
    "  --version    show the version and exit\n"
    "\n"
    "Exit status: 0 passed, and the file's full path printed on standard output (a\n"
    "converted file has its new name); 1 the upload failed a check; 2 the check could\n"
    "not be made. The reason for a failure goes to standard error.\n"
    "\n"
    "Example, as the board's user:\n"
    "  cd /srv/bbs && velcheck /srv/bbs/UPLOADS/GAME.ZIP JOHN_DOE\n"
    "\n"
    "See velcheck(1), velmoro(1).\n";

// velcheck runs the velmoro installed beside it.
std::string velmoro_beside_us() {
  char buffer[PATH_MAX];
  ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (length <= 0) return "velmoro";
  std::string self(buffer, static_cast<size_t>(length));
  return self.substr(0, self.rfind('/') + 1) + "velmoro";
}

}  // namespace

int main(int argc, char** argv) {
  if (print_program_info(argc, argv, {"velcheck", "", std::string(USAGE) + HELP_BODY})) return 0;
  if (argc < 2 || argc > 3 || argv[1][0] == '\0') {
    std::fputs(USAGE, stderr);
    return VELCHECK_NOT_CHECKED;
  }
  VelcheckResult result = check_upload(argv[1], argc == 3 ? argv[2] : "", velmoro_beside_us());
  if (result.code == VELCHECK_PASSED) {
    std::printf("%s\n", result.passed_path.c_str());
  } else {
    std::fprintf(stderr, "velcheck: %s\n", result.reason.c_str());
  }
  return result.code;
}
