#include "tests/support/test_support.hpp"

#include <fcntl.h>
#include <linux/fs.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

extern char** environ;

TempDir::TempDir() {
  std::string pattern = (fs::temp_directory_path() / "velmoro-test-XXXXXX").string();
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  char* made = mkdtemp(buffer.data());
  path_ = made ? made : "";
}

TempDir::~TempDir() {
  std::error_code error;
  // Read-only files must not keep the tree alive.
  for (auto it = fs::recursive_directory_iterator(path_, error);
       it != fs::recursive_directory_iterator(); it.increment(error)) {
    fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, error);
  }
  fs::remove_all(path_, error);
}

void write_file(const std::string& host_path, const std::string& bytes) {
  fs::create_directories(fs::path(host_path).parent_path());
  std::ofstream out(host_path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::string read_file(const std::string& host_path) {
  std::ifstream in(host_path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool host_exists(const std::string& host_path) {
  std::error_code error;
  return fs::exists(fs::symlink_status(host_path, error));
}

std::vector<std::string> list_dir(const std::string& host_path) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(host_path, error)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> tree_snapshot(const std::string& host_dir,
                                       const std::vector<std::string>& left_out) {
  std::vector<std::string> entries;
  for (const auto& entry : fs::recursive_directory_iterator(host_dir)) {
    std::string name = fs::relative(entry.path(), host_dir).string();
    if (std::find(left_out.begin(), left_out.end(), name) != left_out.end()) continue;
    bool file = entry.is_regular_file() && !entry.is_symlink();
    std::string bytes = file ? read_file(entry.path().string()) : "";
    if (bytes.size() > 4096) {
      bytes = std::to_string(bytes.size()) + " bytes, hash " + std::to_string(std::hash<std::string>{}(bytes));
    }
    entries.push_back(file ? name + "=" + bytes : name);
  }
  std::sort(entries.begin(), entries.end());
  return entries;
}

void make_deep_tree(const std::string& dir, int depth, unsigned mode) {
  // A level name long enough that a deep chain's path is far past PATH_MAX.
  const char* level = "level_name_of_twenty";
  int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  for (int i = 0; i < depth && fd >= 0; ++i) {
    mkdirat(fd, level, 0700);
    int child = openat(fd, level, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (i > 0) fchmod(fd, mode);
    close(fd);
    fd = child;
  }
  if (fd < 0) throw std::runtime_error("make_deep_tree: could not make the chain in " + dir);
  int file = openat(fd, "BOTTOM.TXT", O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  if (file >= 0) close(file);
  fchmod(fd, mode);
  close(fd);
}

void install_fake_tool(const std::string& dir, const std::string& name) {
  fs::create_directories(dir);
  fs::copy_file(FAKE_TOOL_PATH, fs::path(dir) / name, fs::copy_options::overwrite_existing);
}

void script_fake_tool(const std::string& record_dir, const std::string& name,
                      const std::vector<std::string>& codes) {
  std::string lower = name;
  std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
  std::ofstream out(record_dir + "/codes", std::ios::app);
  out << lower;
  for (const auto& code : codes) out << ' ' << code;
  out << '\n';
}

namespace {

std::string lower_name(std::string name) {
  std::transform(name.begin(), name.end(), name.begin(), ::tolower);
  return name;
}

}  // namespace

void script_fake_tool_files(const std::string& record_dir, const std::string& name,
                            const std::vector<std::pair<std::string, std::string>>& files) {
  std::ofstream out(record_dir + "/files." + lower_name(name), std::ios::trunc);
  for (const auto& [path, content] : files) out << path << '\t' << content << '\n';
}

void script_fake_tool_makes(const std::string& record_dir, const std::string& name,
                            int arg_index) {
  std::ofstream(record_dir + "/makes." + lower_name(name), std::ios::trunc) << arg_index;
}

void script_fake_tool_sleep(const std::string& record_dir, const std::string& name, int ms) {
  std::ofstream(record_dir + "/sleep." + lower_name(name), std::ios::trunc) << ms;
}

std::vector<std::string> fake_tool_calls(const std::string& record_dir) {
  std::vector<std::string> calls;
  std::ifstream in(record_dir + "/calls");
  for (std::string line; std::getline(in, line);) calls.push_back(line);
  return calls;
}

void use_fake_tool_record(const std::string& record_dir) {
  setenv("FAKE_TOOL_DIR", record_dir.c_str(), 1);
}

std::vector<char*> argv_of(std::vector<std::string>& words) {
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  return argv;
}

ProgramRun run_program(const std::string& program, const std::vector<std::string>& args,
                       const std::string& dir) {
  TempDir capture;
  std::vector<std::string> words = {program};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv = argv_of(words);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, capture.at("out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, capture.at("err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (!dir.empty()) posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  pid_t pid = 0;
  ProgramRun run;
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
  if (posix_spawn(&pid, program.c_str(), &actions, &attr, argv.data(), environ) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  run.out = read_file(capture.at("out"));
  run.err = read_file(capture.at("err"));
  return run;
}

bool make_host_immutable(const std::string& host_path, bool on) {
  int fd = open(host_path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  int flags = 0;
  bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
  ok = ok && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  close(fd);
  return ok;
}
