// A stand-in for any external tool in tests. Started under any name, it appends its
// argument vector (joined with '|') to $FAKE_TOOL_DIR/calls and exits with the code that
// $FAKE_TOOL_DIR/codes scripts for its name: a line "name code code ..." gives the n-th
// call of that name the n-th code, the last one repeating. "INT" or "TERM" as a code ends
// the tool by that signal. Unscripted names exit with 0. It also writes one line to its
// standard output and one to its standard error, so tests can see where they went.
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string tool_name(const char* argv0) {
  std::string name = argv0;
  size_t cut = name.find_last_of("/\\");
  if (cut != std::string::npos) name = name.substr(cut + 1);
  std::transform(name.begin(), name.end(), name.begin(), ::tolower);
  return name;
}

int count_calls(const std::string& dir, const std::string& name) {
  std::string counter = dir + "/count." + name;
  int count = 0;
  {
    std::ifstream in(counter);
    in >> count;
  }
  std::ofstream(counter, std::ios::trunc) << count + 1;
  return count;
}

std::string scripted_code(const std::string& dir, const std::string& name, int call) {
  std::ifstream in(dir + "/codes");
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string first;
    words >> first;
    if (first != name) continue;
    std::vector<std::string> codes;
    for (std::string code; words >> code;) codes.push_back(code);
    if (codes.empty()) return "0";
    return codes[std::min<size_t>(call, codes.size() - 1)];
  }
  return "0";
}

}  // namespace

int main(int argc, char** argv) {
  const char* dir_env = std::getenv("FAKE_TOOL_DIR");
  std::string dir = dir_env ? dir_env : ".";
  std::string name = tool_name(argv[0]);
  {
    std::ofstream calls(dir + "/calls", std::ios::app);
    for (int i = 0; i < argc; ++i) calls << (i ? "|" : "") << argv[i];
    calls << '\n';
  }
  std::printf("%s wrote to standard output\n", name.c_str());
  std::fprintf(stderr, "%s wrote to standard error\n", name.c_str());
  std::fflush(nullptr);
  std::string code = scripted_code(dir, name, count_calls(dir, name));
  if (code == "INT") std::raise(SIGINT);
  if (code == "TERM") std::raise(SIGTERM);
  return std::atoi(code.c_str());
}
