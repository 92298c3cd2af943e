#pragma once
// The name a converted archive is given.
#include <cstddef>
#include <string>

constexpr size_t BASE_NAME_MAX = 8;

// The upload's name up to its first dot, at most 8 characters, upper case.
std::string base_name(const std::string& file_name);
