// velsetup: creates and edits velmoro.cfg in the current directory.
#include "platform/process.hpp"
#include "platform/program_info.hpp"
#include "platform/screen.hpp"
#include "velsetup/setup_screen.hpp"
#include "velsetup/startup.hpp"

namespace {

const char* const HELP =
    "Usage: velsetup\n"
    "  or:  velsetup --help\n"
    "  or:  velsetup --version\n"
    "\n"
    "The full-screen editor of VELMORO.CFG in the current directory, the board's.\n"
    "Without the file it offers a new installation and asks for every setting once;\n"
    "with it, it shows the settings on five pages (PgUp, PgDn; the item's key edits\n"
    "it; Esc leads to saving or discarding). It needs a terminal.\n"
    "\n"
    "Options:\n"
    "  --help       show this help and exit\n"
    "  --version    show the version and the screens' version, and exit\n"
    "\n"
    "Example, as the board's user:\n"
    "  cd /srv/bbs && velsetup\n"
    "\n"
    "See velsetup(1), velmoro(1).\n";

}  // namespace

int main(int argc, char** argv) {
  if (print_program_info(argc, argv, {"velsetup", SETUP_SCREEN_VERSION, HELP})) return 0;
  screen_open_terminal();
  screen_watch_resize();
  process_install_terminal_guard();
  process_exit(velsetup_main());
}
