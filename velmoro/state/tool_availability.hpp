#pragma once
// Which of the configured tools the board has.
#include <string>

// True when a directory line marks its tool as unavailable ("none" in its first four).
bool tool_unavailable(const std::string& directory);
