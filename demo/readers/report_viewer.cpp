// Shows reports or mails written in the board's colour codes, in colour on a terminal.
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "demo/readers/readers.hpp"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: report_viewer FILE...\n");
    return 2;
  }
  bool colour = isatty(STDOUT_FILENO) != 0;
  int status = 0;
  for (int i = 1; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "report_viewer: cannot read %s\n", argv[i]);
      status = 1;
      continue;
    }
    std::ostringstream text;
    text << in.rdbuf();
    std::fputs(show_colour_codes(text.str(), colour).c_str(), stdout);
  }
  return status;
}
