// velmoro: tests, cleans and converts the files a caller has just uploaded.
#include <unistd.h>

#include <cstdlib>

#include "platform/board_dir.hpp"
#include "platform/process.hpp"
#include "platform/program_info.hpp"
#include "platform/programs.hpp"
#include "platform/screen.hpp"
#include "velmoro/driver/run.hpp"
#include "velmoro/state/console.hpp"

namespace {

const char* const HELP =
    "Usage: velmoro C|M|N UPLOAD_DIR [CALLER_NAME]\n"
    "  or:  velmoro --help\n"
    "  or:  velmoro --version\n"
    "\n"
    "Tests, cleans and converts the files a caller has just uploaded into UPLOAD_DIR,\n"
    "with the settings of VELMORO.CFG in the current directory, the board's. A second\n"
    "run on the same board waits for the first (up to 10 minutes).\n"
    "\n"
    "Modes (upper or lower case):\n"
    "  C, M         draw the status screen on the board's terminal (both alike)\n"
    "  N            no status screen: plain lines on standard output, and a wait\n"
    "               for another run said on standard error\n"
    "\n"
    "Arguments:\n"
    "  UPLOAD_DIR   the directory the caller's files were uploaded into (at most 72\n"
    "               characters)\n"
    "  CALLER_NAME  the caller, \"_\" between words (JOHN_DOE): shown in the report and\n"
    "               the log, and whose access is lowered after a virus\n"
    "\n"
    "Options:\n"
    "  --help       show this help and exit\n"
    "  --version    show the version and the screens' version, and exit\n"
    "\n"
    "Exit status: 0 after a run; 1 when the run could not be done or the command line\n"
    "is wrong. velmoro.log says why, and so does standard error unless it is the\n"
    "terminal the screen is drawn on.\n"
    "The adapters it runs find the board's adapters.ini through VELMORO_BOARD_DIR,\n"
    "which velmoro sets to the current directory.\n"
    "\n"
    "Example, as the board's user:\n"
    "  cd /srv/bbs && velmoro N /srv/bbs/UPLOADS JOHN_DOE\n"
    "\n"
    "See velmoro(1), velcheck(1), velsetup(1), velmoro-adapters(7).\n";

// The board's directory for the adapters, which may run inside the work directory.
void export_board_directory() {
  char* board = getcwd(nullptr, 0);
  if (board) setenv(BOARD_DIR_VARIABLE, board, 1);
  std::free(board);
}

#ifdef VELMORO_TEST_SWITCHES
// The test suite's switch: a test build skips its fixed pauses when it is set and not
// empty. The program that is installed is built without this code and always pauses.
constexpr const char* NO_PAUSES_VARIABLE = "VELMORO_TEST_NO_PAUSES";

void read_test_switches() {
  const char* no_pauses = std::getenv(NO_PAUSES_VARIABLE);
  if (no_pauses != nullptr && *no_pauses != '\0') console_skip_pauses(true);
}
#else
void read_test_switches() {}
#endif

}  // namespace

int main(int argc, char** argv) {
  if (print_program_info(argc, argv, {"velmoro", SCREEN_TITLE, HELP})) return 0;
  read_test_switches();
  export_board_directory();
  console_save();
  screen_open_terminal();
  process_install_terminal_guard();
  process_exit(velmoro_main(argc, argv));
}
