// velsetup: creates and edits velmoro.cfg in the current directory.
#include "platform/process.hpp"
#include "platform/screen.hpp"
#include "velsetup/startup.hpp"

int main() {
  screen_open_terminal();
  screen_watch_resize();
  process_install_terminal_guard();
  process_exit(velsetup_main());
}
