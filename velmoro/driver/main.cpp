// velmoro: tests, cleans and converts the files a caller has just uploaded.
#include <unistd.h>

#include <cstdlib>

#include "platform/board_dir.hpp"
#include "platform/process.hpp"
#include "platform/program_info.hpp"
#include "platform/programs.hpp"
#include "platform/screen.hpp"
#include "velmoro/driver/command_line.hpp"
#include "velmoro/driver/run.hpp"

namespace {

const char* HELP_HEAD = "Usage: velmoro C|M|N UPLOAD_DIR [CALLER_NAME]\n\n";
const char* HELP_TAIL =
    "\nRun it in the board's directory, which holds VELMORO.CFG, after a caller's upload.\n"
    "The adapters it runs find the board's adapters.ini through VELMORO_BOARD_DIR,\n"
    "which velmoro sets to that directory. See velmoro(1).\n";

// The board's directory for the adapters, which may run inside the work directory.
void export_board_directory() {
  char* board = getcwd(nullptr, 0);
  if (board) setenv(BOARD_DIR_VARIABLE, board, 1);
  std::free(board);
}

}  // namespace

int main(int argc, char** argv) {
  if (print_program_info(argc, argv, "velmoro", HELP_HEAD + usage_text() + HELP_TAIL)) return 0;
  export_board_directory();
  console_save();
  screen_open_terminal();
  process_install_terminal_guard();
  process_exit(velmoro_main(argc, argv));
}
