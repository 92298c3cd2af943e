#include "platform/tree_removal.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <vector>

#include "platform/dos_path.hpp"

namespace {

constexpr int NO_FD = -1;

// One directory on the way down: its name in its parent and who it is, so that the way
// back up through ".." can be checked to lead where it came from.
struct Level {
  std::string name;
  dev_t device;
  ino_t inode;
};

bool is_level(const struct stat& info, const Level& level) {
  return info.st_dev == level.device && info.st_ino == level.inode;
}

// Opens the directory name inside parent_fd for removing its entries: never through a
// symlink, and with owner read, write and search, which an upload may have taken away.
// Nothing else runs in the tree while it is removed, so the chmod names what was checked.
int open_for_removal(int parent_fd, const std::string& name, Level& level) {
  struct stat info;
  if (fstatat(parent_fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(info.st_mode)) {
    return NO_FD;
  }
  if ((info.st_mode & S_IRWXU) != S_IRWXU) {
    fchmodat(parent_fd, name.c_str(), (info.st_mode & 07777) | S_IRWXU, 0);
  }
  int fd = openat(parent_fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return NO_FD;
  level = {name, info.st_dev, info.st_ino};
  struct stat opened;
  if (fstat(fd, &opened) != 0 || !is_level(opened, level)) {
    close(fd);
    return NO_FD;
  }
  return fd;
}

// The names in the open directory, "." and ".." left out, read through a duplicate so
// that fd stays open; false when it cannot be read.
bool list_names(int fd, std::vector<std::string>& names) {
  int copy = dup(fd);
  if (copy < 0) return false;
  DIR* handle = fdopendir(copy);
  if (!handle) {
    close(copy);
    return false;
  }
  rewinddir(handle);
  while (const dirent* entry = readdir(handle)) {
    std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  closedir(handle);
  return true;
}

enum class Step { GO_DOWN, GO_UP, FAILED };

// Unlinks every entry of the open directory that is not a directory and names its first
// subdirectory in subdir.
Step clear_entries(int fd, std::string& subdir) {
  std::vector<std::string> names;
  if (!list_names(fd, names)) return Step::FAILED;
  for (const std::string& name : names) {
    struct stat info;
    if (fstatat(fd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno == ENOENT) continue;
      return Step::FAILED;
    }
    if (S_ISDIR(info.st_mode)) {
      if (subdir.empty()) subdir = name;
    } else if (unlinkat(fd, name.c_str(), 0) != 0) {
      return Step::FAILED;
    }
  }
  return subdir.empty() ? Step::GO_UP : Step::GO_DOWN;
}

// From the emptied directory at the top of levels back to its parent, which it leaves
// removed; NO_FD when ".." is not the directory it came down from.
int go_up(int fd, std::vector<Level>& levels) {
  int parent = openat(fd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  close(fd);
  std::string emptied = levels.back().name;
  levels.pop_back();
  struct stat info;
  if (parent < 0 || fstat(parent, &info) != 0 || !is_level(info, levels.back()) ||
      unlinkat(parent, emptied.c_str(), AT_REMOVEDIR) != 0) {
    if (parent >= 0) close(parent);
    return NO_FD;
  }
  return parent;
}

}  // namespace

bool remove_directory_contents(const std::string& dos_path) {
  std::vector<Level> levels(1);
  // One descriptor at a time, the way down kept in levels: a tree of any depth fits in
  // neither the descriptor limit nor PATH_MAX.
  int fd = open_for_removal(AT_FDCWD, host_path(dos_path), levels[0]);
  while (fd >= 0) {
    std::string subdir;
    Step step = clear_entries(fd, subdir);
    if (step == Step::FAILED) break;
    if (step == Step::GO_DOWN) {
      Level level;
      int child = open_for_removal(fd, subdir, level);
      close(fd);
      fd = child;
      levels.push_back(level);
      continue;
    }
    if (levels.size() == 1) {
      close(fd);
      return true;
    }
    fd = go_up(fd, levels);
  }
  if (fd >= 0) close(fd);
  return false;
}
