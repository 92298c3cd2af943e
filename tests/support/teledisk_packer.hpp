#pragma once
// Teledisk's advanced compression for the tests' images: LZSS over a 4 KiB window with
// adaptive Huffman coding of the symbols, as Teledisk 2.x writes it, made here apart
// from the checker's decoder (libdsk, an independent reader, checks what it makes).
#include <string>

// The packed form of the bytes that follow an image's 12-byte header.
std::string teledisk_pack(const std::string& plain);
