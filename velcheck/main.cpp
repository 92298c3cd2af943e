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

constexpr const char* USAGE =
    "usage: velcheck FILE [CALLER_NAME]\n"
    "Runs FILE through velmoro's tests with the board settings of the current directory\n"
    "(velmoro.cfg and the files it names). Exit 0: passed, the file's full path printed\n"
    "(a converted file has its new name); 1: the upload failed a check; 2: the check\n"
    "could not be made. The reason for a failure goes to standard error.\n";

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
  if (print_program_info(argc, argv, "velcheck", USAGE)) return 0;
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
