// velswap: exchanges the video and keyboard interrupt vectors with the pair the BBS keeps;
// the next run exchanges them back. Arguments are ignored, nothing is printed, the exit
// code is always 0.
#include "velswap/swap_image.hpp"

int main() { return swap_with_image(SWAP_IMAGE_FILE); }
