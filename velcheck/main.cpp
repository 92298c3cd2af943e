// velcheck [--json] [--no-mail] [--no-log] [--] FILE [CALLER_NAME]: one uploaded file
// through velmoro's stages with the settings of the board in the current directory.
// Exit 0: passed, and the file's path on standard output; 1: the upload failed a check;
// 2: the check could not be made. Reasons go to standard error.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/board_dir.hpp"
#include "platform/program_info.hpp"
#include "platform/programs.hpp"
#include "platform/write_all.hpp"
#include "velcheck/answer_output.hpp"
#include "velcheck/arguments.hpp"
#include "velcheck/velcheck.hpp"

namespace {

// A wrong command line shows these lines on standard error.
constexpr const char* USAGE =
    "Usage: velcheck [--json] [--no-mail] [--no-log] [--] FILE [CALLER_NAME]\n"
    "  or:  velcheck --help\n"
    "  or:  velcheck --version\n";
constexpr const char* HELP_BODY =
    "\n"
    "Runs FILE through velmoro's tests with the board settings of the current\n"
    "directory (velmoro.cfg and the files it names), in this process, without a\n"
    "screen or pauses. FILE may have any name; the tests see a DOS name of its own.\n"
    "CALLER_NAME is the uploader, \"_\" between words.\n"
    "\n"
    "Options:\n"
    "  --json       one JSON object on standard output in place of the path\n"
    "  --no-mail    mail no report, whatever velmoro.cfg says\n"
    "  --no-log     add nothing to velmoro.log\n"
    "  --           what follows is FILE and CALLER_NAME, even when it starts with -\n"
    "  --help       show this help and exit\n"
    "  --version    show the version and exit\n"
    "\n"
    "Exit status: 0 passed, and the file's full path printed on standard output (a\n"
    "converted file has its new name); 1 the upload failed a check and went where\n"
    "velmoro.cfg sends failures; 2 the check could not be made, and the file was held\n"
    "or left. Each reason goes to standard error on a line of its own.\n"
    "\n"
    "Example, as the board's user:\n"
    "  cd /srv/bbs && velcheck -- \"/srv/bbs/uploads/My Game.zip\" JOHN_DOE\n"
    "\n"
    "See velcheck(1), velmoro(1).\n";

// The stage tools inherit standard output: while they run it goes nowhere, and the answer
// goes to the descriptor kept here.
int keep_standard_output() {
  std::fflush(stdout);
  int kept = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
  int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null >= 0) {
    dup2(null, STDOUT_FILENO);
    close(null);
  }
  return kept;
}

// The board's directory for the adapters, which may run inside the work directory.
void export_board_directory() {
  char* board = getcwd(nullptr, 0);
  if (board) setenv(BOARD_DIR_VARIABLE, board, 1);
  std::free(board);
}

}  // namespace

int main(int argc, char** argv) {
  if (print_program_info(argc, argv, {"velcheck", "", std::string(USAGE) + HELP_BODY})) return 0;
  VelcheckArguments arguments;
  std::string problem;
  if (!parse_arguments(argc, argv, arguments, problem)) {
    std::fprintf(stderr, "velcheck: %s\n%s", problem.c_str(), USAGE);
    return VELCHECK_NOT_CHECKED;
  }
  export_board_directory();
  int answer_fd = keep_standard_output();
  console_save();
  VelcheckAnswer answer = check_upload(arguments.request);
  std::string reasons = answer_reason_lines(answer);
  std::fputs(reasons.c_str(), stderr);
  std::string out = arguments.json ? answer_json(answer) : answer_path_line(answer);
  write_all(answer_fd, out);
  return answer.code;
}
