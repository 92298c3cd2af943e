#include "platform/own_temporaries.hpp"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <vector>

namespace {

// Keeps the template within a file name's 255 bytes for any target name.
constexpr size_t NAME_PART_MAX = 64;

std::vector<std::string> entry_names(const std::string& host_dir) {
  std::vector<std::string> names;
  DIR* dir = opendir(host_dir.c_str());
  if (!dir) return names;
  while (dirent* entry = readdir(dir)) {
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) names.push_back(entry->d_name);
  }
  closedir(dir);
  return names;
}

bool is_regular(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

// A temporary directory of ours holds only the files a packer wrote there.
bool remove_own_temporary_directory(const std::string& host_path) {
  for (const std::string& name : entry_names(host_path)) {
    if (!is_regular(host_path + "/" + name)) return false;
  }
  for (const std::string& name : entry_names(host_path)) unlink((host_path + "/" + name).c_str());
  return rmdir(host_path.c_str()) == 0;
}

std::string own_temporary_template(const std::string& host_path) {
  size_t slash = host_path.rfind('/');
  std::string dir = slash == std::string::npos ? "" : host_path.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? host_path : host_path.substr(slash + 1);
  if (name.size() > NAME_PART_MAX) name.resize(NAME_PART_MAX);
  return dir + OWN_TEMPORARY_PREFIX + name + "-XXXXXX";
}

bool is_own_temporary_name(const std::string& name) {
  return name.size() > std::strlen(OWN_TEMPORARY_PREFIX) && name.rfind(OWN_TEMPORARY_PREFIX, 0) == 0 &&
         name.find('/') == std::string::npos;
}

int remove_own_temporaries(const std::string& host_dir) {
  struct stat info;
  if (stat(host_dir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return -1;
  int removed = 0;
  for (const std::string& name : entry_names(host_dir)) {
    if (!is_own_temporary_name(name)) continue;
    std::string path = host_dir + "/" + name;
    if (lstat(path.c_str(), &info) != 0) continue;
    if (S_ISREG(info.st_mode) && unlink(path.c_str()) == 0) ++removed;
    if (S_ISDIR(info.st_mode) && remove_own_temporary_directory(path)) ++removed;
  }
  return removed;
}
