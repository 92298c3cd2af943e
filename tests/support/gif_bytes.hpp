#pragma once
// GIF pictures built byte by byte for the tests: a screen descriptor, image data that an
// LZW decoder must read code by code, and the sub-blocks they are carried in.
#include <string>

// A screen descriptor with a global table of colours (4, or 2 to 256 in powers of two).
std::string gif_header(int width, int height, const std::string& version = "GIF89a", int colours = 4);
// Data split into sub-blocks of at most 255 bytes, and the empty block that ends them.
std::string sub_blocks(const std::string& data);
// An image descriptor and its data; pixels defaults to width * height.
std::string gif_image(int width, int height, bool interlaced = false, int pixels = -1);
// A whole picture: its header, one image and the trailer.
std::string gif_picture(int width, int height, int colours = 4);
