#pragma once
// The fuzz input as a file, for readers that take a path or an open file: written afresh
// for each input into one private file of this process.
#include <cstddef>
#include <cstdint>
#include <string>

// Writes the bytes to the process's input file and returns its host path.
std::string write_fuzz_file(const uint8_t* data, size_t size);
// The private directory of this process, where the input file lives.
std::string fuzz_dir();
