// A stand-in for any external tool in tests. Started under any name, it appends its
// argument vector (joined with '|') to $FAKE_TOOL_DIR/calls and exits with the code that
// $FAKE_TOOL_DIR/codes scripts for its name: a line "name code code ..." gives the n-th
// call of that name the n-th code, the last one repeating. "INT" or "TERM" as a code ends
// the tool by that signal. Unscripted names exit with 0. It also writes one line to its
// standard output and one to its standard error, so tests can see where they went.
// Extraction: each line "path<TAB>content" of $FAKE_TOOL_DIR/files.<name> becomes a file
// in the directory named by the last argument when that is a directory, else in the
// current directory. Packing: $FAKE_TOOL_DIR/makes.<name> holds an argument index N, and
// the tool creates the file that argv[N] names. Slowness: $FAKE_TOOL_DIR/sleep.<name>
// holds milliseconds the tool waits once its call is recorded, before anything else.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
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

// A DOS path as the host sees it: drive dropped, backslashes as slashes.
std::string host_form(std::string path) {
  if (path.size() >= 2 && path[1] == ':') path = path.substr(2);
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

bool is_dir(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_directory(path, error);
}

void create_members(const std::string& dir, const std::string& name, int argc, char** argv) {
  std::ifstream list(dir + "/files." + name);
  std::string target = argc > 1 ? host_form(argv[argc - 1]) : "";
  while (!target.empty() && target.back() == '/') target.pop_back();
  std::string base = (!target.empty() && is_dir(target)) ? target + "/" : "";
  for (std::string line; std::getline(list, line);) {
    size_t tab = line.find('\t');
    std::filesystem::path member = base + line.substr(0, tab);
    std::error_code error;
    if (member.has_parent_path()) std::filesystem::create_directories(member.parent_path(), error);
    std::ofstream(member) << (tab == std::string::npos ? "" : line.substr(tab + 1));
  }
}

void create_archive(const std::string& dir, const std::string& name, int argc, char** argv) {
  std::ifstream index_file(dir + "/makes." + name);
  int index = -1;
  if (index_file >> index && index > 0 && index < argc) {
    std::ofstream(host_form(argv[index])) << "archive made by " << name;
  }
}

void sleep_if_scripted(const std::string& dir, const std::string& name) {
  std::ifstream in(dir + "/sleep." + name);
  int ms = 0;
  if (in >> ms && ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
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
  sleep_if_scripted(dir, name);
  std::printf("%s wrote to standard output\n", name.c_str());
  std::fprintf(stderr, "%s wrote to standard error\n", name.c_str());
  std::fflush(nullptr);
  create_members(dir, name, argc, argv);
  create_archive(dir, name, argc, argv);
  std::string code = scripted_code(dir, name, count_calls(dir, name));
  if (code == "INT") std::raise(SIGINT);
  if (code == "TERM") std::raise(SIGTERM);
  return std::atoi(code.c_str());
}
