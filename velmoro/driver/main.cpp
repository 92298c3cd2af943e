// velmoro: tests, cleans and converts the files a caller has just uploaded.
#include "platform/process.hpp"
#include "platform/programs.hpp"
#include "platform/screen.hpp"
#include "velmoro/driver/run.hpp"

int main(int argc, char** argv) {
  console_save();
  screen_open_terminal();
  process_install_terminal_guard();
  process_exit(velmoro_main(argc, argv));
}
