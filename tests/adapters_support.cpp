#include "tests/adapters_support.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

extern char** environ;

ProgramRun run_program(const std::string& program, const std::vector<std::string>& args,
                       const std::string& dir) {
  TempDir capture;
  std::vector<std::string> words = {program};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, capture.at("out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, capture.at("err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (!dir.empty()) posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  pid_t pid = 0;
  ProgramRun run;
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  run.out = read_file(capture.at("out"));
  run.err = read_file(capture.at("err"));
  return run;
}

std::string adapter(const std::string& name) { return std::string(ADAPTERS_DIR) + "/" + name; }

bool have_program(const std::string& path) { return access(path.c_str(), X_OK) == 0; }

AdapterCopy::AdapterCopy(const std::string& settings_text) {
  for (const auto& entry : fs::directory_iterator(ADAPTERS_DIR)) {
    if (entry.path().extension() == ".exe") fs::copy_file(entry.path(), dir_.at(entry.path().filename()));
  }
  fs::permissions(dir_.path(), fs::perms::owner_all);
  for (const auto& entry : fs::directory_iterator(dir_.path())) {
    fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add);
  }
  write_file(dir_.at("adapters.ini"), settings_text);
}

std::string flipped(std::string bytes, size_t at, size_t count) {
  for (size_t i = at; i < at + count && i < bytes.size(); ++i) bytes[i] = static_cast<char>(~bytes[i]);
  return bytes;
}

std::vector<std::string> tree_of(const std::string& dir) {
  std::vector<std::string> entries;
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(dir, error); it != fs::recursive_directory_iterator();
       it.increment(error)) {
    std::string path = fs::relative(it->path(), dir).string();
    if (it->is_symlink()) {
      entries.push_back(path + " -> " + fs::read_symlink(it->path()).string());
    } else if (it->is_directory()) {
      entries.push_back(path + "/");
    } else {
      entries.push_back(path);
    }
  }
  std::sort(entries.begin(), entries.end());
  return entries;
}

std::vector<std::pair<std::string, std::string>> files_in(const std::string& dir) {
  std::vector<std::pair<std::string, std::string>> files;
  for (const std::string& name : list_dir(dir)) {
    if (fs::is_regular_file(fs::symlink_status(dir + "/" + name))) files.push_back({name, read_file(dir + "/" + name)});
  }
  return files;
}
