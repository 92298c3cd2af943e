#include "tests/support/adapters_support.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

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

std::vector<std::string> file_states(const std::string& dir) {
  std::vector<std::string> states;
  for (const auto& [name, bytes] : files_in(dir)) {
    struct stat info;
    if (lstat((dir + "/" + name).c_str(), &info) != 0) continue;
    states.push_back(name + " " + std::to_string(info.st_mode & 07777) + " " + std::to_string(info.st_nlink) + " " +
                     std::to_string(info.st_mtim.tv_sec) + "." + std::to_string(info.st_mtim.tv_nsec) + " " + bytes);
  }
  return states;
}

ProgramRun run_adapter_test(const std::string& program, const std::vector<std::string>& words,
                            const std::string& archive) {
  std::vector<std::string> args = words;
  args.push_back(archive);
  return run_program(program, args);
}

ProgramRun run_adapter_extract(const std::string& program, const std::vector<std::string>& words,
                               const std::string& archive, const std::string& target, bool into_working_dir) {
  std::vector<std::string> args = words;
  args.push_back(archive);
  if (into_working_dir) return run_program(program, args, target);
  bool lha = program.size() >= 7 && program.compare(program.size() - 7, 7, "lha.exe") == 0;
  args.push_back(lha ? target + "\\" : target);
  return run_program(program, args);
}
