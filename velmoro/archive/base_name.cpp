#include "velmoro/archive/base_name.hpp"

#include "platform/ascii_case.hpp"

std::string base_name(const std::string& file_name) {
  return upper_ascii(file_name.substr(0, file_name.find('.'))).substr(0, BASE_NAME_MAX);
}
