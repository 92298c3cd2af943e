#include "velmoro/state/tool_availability.hpp"

#include "platform/ascii_case.hpp"

bool tool_unavailable(const std::string& directory) {
  return lower_ascii(directory.substr(0, 4)) == "none";
}
