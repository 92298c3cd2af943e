#pragma once
// The start of a GIF: signature, logical screen size and colour count, and the GIFLITE mark.
#include <cstddef>

struct DosFile;

// Bytes of the signature and the logical screen descriptor that the test reads.
constexpr size_t GIF_HEADER_BYTES = 11;
constexpr long GIFLITE_OFFSET = 784;
constexpr const char* GIFLITE_MARKER = "GIFLITE";

// Reads the header bytes of the open picture into gif_signature, gif_width, gif_height and
// gif_colors. False, with the measures emptied, when the picture is shorter than that.
bool read_gif_header(DosFile* file);
// True when the seven bytes at GIFLITE_OFFSET read "GIFLITE" (a shorter picture has none).
bool has_giflite_marker(DosFile* file);
