// velswap: exchanges the video and keyboard interrupt vectors with the pair the BBS keeps;
// the next run exchanges them back. Arguments are ignored, nothing is printed, the exit
// code is always 0 (a sole --help or --version is answered on standard output).
#include "platform/program_info.hpp"
#include "velswap/swap_image.hpp"

namespace {

const char* const HELP =
    "Usage: velswap [ANY...]\n"
    "  or:  velswap --help\n"
    "  or:  velswap --version\n"
    "\n"
    "Exchanges the INT 10h and INT 16h vectors with the pair in the BBS's data block,\n"
    "in the memory image velswap.img of the current directory; the next run exchanges\n"
    "them back. Without the image nothing changes. Arguments are ignored; it prints\n"
    "nothing and ends with 0. velmoro runs it as velswap.exe from the board's\n"
    "directory.\n"
    "\n"
    "Options (only as the sole argument):\n"
    "  --help       show this help and exit\n"
    "  --version    show the version and exit\n"
    "\n"
    "Example, linking it into the board's directory:\n"
    "  ln -s /usr/bin/velswap /srv/bbs/velswap.exe\n"
    "\n"
    "See velswap(1), velmoro(1).\n";

}  // namespace

int main(int argc, char** argv) {
  if (print_program_info(argc, argv, {"velswap", "", HELP})) return 0;
  return swap_with_image(SWAP_IMAGE_FILE);
}
