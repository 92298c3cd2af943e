#pragma once
// The screen swap on the host: the PC's memory comes from a memory-image file in the
// current directory, and without one the machine has no BBS.
#include <string>

constexpr const char* SWAP_IMAGE_FILE = "velswap.img";

// Runs the swap on the image (or on a machine without a BBS when it is missing) and
// writes any change back to the image; always 0.
int swap_with_image(const std::string& image_path);
