#pragma once
// velcheck's command line: switches first, then FILE and an optional CALLER_NAME. After
// "--" every word is outside text, never a switch.
#include <string>

#include "velcheck/velcheck.hpp"

struct VelcheckArguments {
  VelcheckRequest request;
  bool json = false;
};

// False with a reason when the line is wrong.
bool parse_arguments(int argc, char** argv, VelcheckArguments& arguments, std::string& problem);
