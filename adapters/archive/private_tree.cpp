#include "adapters/archive/private_tree.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <functional>
#include <unordered_set>
#include <vector>

namespace adapters {

namespace {

constexpr int MAX_LISTED_DEPTH = 64;
// Listings kept open while a tree is removed; deeper levels are read again from "..".
constexpr size_t MAX_OPEN_LEVELS = 64;
constexpr size_t MAX_LINK_TARGET = 4096;
constexpr const char* TREE_TEMPLATE = ".unpack-XXXXXX";

TreeEntryKind entry_kind(mode_t mode) {
  if (S_ISREG(mode)) return TreeEntryKind::FILE;
  if (S_ISDIR(mode)) return TreeEntryKind::DIRECTORY;
  if (S_ISLNK(mode)) return TreeEntryKind::LINK;
  return TreeEntryKind::OTHER;
}

// Opens a subdirectory without following a link; a directory the tool left unreadable is
// made readable first (it is ours).
int open_subdirectory(int parent, const char* name) {
  int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
  int fd = openat(parent, name, flags);
  if (fd < 0 && fchmodat(parent, name, 0700, AT_SYMLINK_NOFOLLOW) == 0) fd = openat(parent, name, flags);
  return fd;
}

using EntryVisitor = std::function<void(int parent, const std::string& path, const char* name,
                                        const struct stat& info)>;

// Calls visit for every entry below the directory fd (children before their directory is
// visited, so that a visitor may remove what it sees); false on an unreadable directory.
bool walk(int dir_fd, const std::string& prefix, int depth, int max_depth, const EntryVisitor& visit) {
  if (depth > max_depth) {
    close(dir_fd);
    return false;
  }
  DIR* handle = fdopendir(dir_fd);
  if (handle == nullptr) {
    close(dir_fd);
    return false;
  }
  bool sound = true;
  while (const dirent* entry = readdir(handle)) {
    std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat info;
    if (fstatat(dirfd(handle), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
      sound = false;
      continue;
    }
    std::string path = prefix.empty() ? name : prefix + "/" + name;
    if (S_ISDIR(info.st_mode)) {
      int child = open_subdirectory(dirfd(handle), name.c_str());
      sound = (child >= 0 && walk(child, path, depth + 1, max_depth, visit)) && sound;
    }
    visit(dirfd(handle), path, name.c_str(), info);
  }
  closedir(handle);
  return sound;
}

bool walk_path(const std::string& dir, int max_depth, const EntryVisitor& visit) {
  int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  return walk(fd, "", 0, max_depth, visit);
}

std::string read_link(int parent, const char* name) {
  char buffer[MAX_LINK_TARGET];
  ssize_t length = readlinkat(parent, name, buffer, sizeof buffer);
  return length > 0 ? std::string(buffer, static_cast<size_t>(length)) : std::string();
}

// Adds the entries below the directory fd (closed here) to usage; true at the first excess.
// The directory's entry types come from readdir, so only regular files cost an fstatat,
// and none when bytes are not counted.
bool usage_exceeds(int dir_fd, int depth, const TreeUsage& limit, bool count_bytes, TreeUsage& usage) {
  DIR* handle = depth <= MAX_LISTED_DEPTH ? fdopendir(dir_fd) : nullptr;
  if (handle == nullptr) {
    close(dir_fd);
    return false;
  }
  bool exceeds = false;
  while (const dirent* entry = readdir(handle)) {
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    unsigned char type = entry->d_type;
    struct stat info;
    if (type == DT_UNKNOWN || (type == DT_REG && count_bytes)) {
      if (fstatat(dirfd(handle), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
      type = S_ISREG(info.st_mode) ? DT_REG : S_ISDIR(info.st_mode) ? DT_DIR : DT_UNKNOWN;
      if (type == DT_REG) usage.bytes += static_cast<long long>(info.st_size);
    }
    ++usage.entries;
    if (type == DT_DIR) {
      int child = openat(dirfd(handle), entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (child >= 0 && usage_exceeds(child, depth + 1, limit, count_bytes, usage)) exceeds = true;
    }
    if (exceeds || usage.entries > limit.entries || usage.bytes > limit.bytes) {
      exceeds = true;
      break;
    }
  }
  closedir(handle);
  return exceeds;
}

// Opens a directory to remove what it holds, without following a link, and gives it the
// owner's read, write and search rights the removal needs (a tool may leave a directory of
// mode 000): all of them for one about to go (own), only those missing otherwise.
int open_for_removal(int parent, const char* name, bool own) {
  int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
  int fd = openat(parent, name, flags);
  if (fd < 0 && fchmodat(parent, name, 0700, AT_SYMLINK_NOFOLLOW) == 0) fd = openat(parent, name, flags);
  struct stat info;
  if (fd >= 0 && fstat(fd, &info) == 0 && (info.st_mode & 0700) != 0700) {
    fchmod(fd, own ? 0700 : (info.st_mode & 07777) | 0700);
  }
  return fd;
}

// A directory being emptied: its name in the one above, and its listing, closed (nullptr)
// while a level far below is worked on, so that no depth runs out of descriptors.
struct RemovalLevel {
  std::string name;
  DIR* handle;
};

struct DirectoryId {
  dev_t device;
  ino_t inode;
  bool operator==(const DirectoryId& other) const { return device == other.device && inode == other.inode; }
};

struct DirectoryIdHash {
  size_t operator()(const DirectoryId& id) const { return std::hash<ino_t>{}(id.inode) ^ (id.device << 1); }
};

using StuckDirectories = std::unordered_set<DirectoryId, DirectoryIdHash>;

// Leaves the level at the top of the stack, emptied as far as it could be, and removes it
// from the one above (opened again through ".." when its listing was closed). False when
// the way back up is lost.
bool leave_level(std::vector<RemovalLevel>& levels, StuckDirectories& stuck) {
  RemovalLevel done = levels.back();
  levels.pop_back();
  if (levels.empty()) {
    closedir(done.handle);
    return true;
  }
  RemovalLevel& above = levels.back();
  if (above.handle == nullptr) {
    int fd = openat(dirfd(done.handle), "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    above.handle = fd >= 0 ? fdopendir(fd) : nullptr;
    if (fd >= 0 && above.handle == nullptr) close(fd);
  }
  struct stat info;
  bool known = fstat(dirfd(done.handle), &info) == 0;
  closedir(done.handle);
  if (above.handle == nullptr) return false;
  if (unlinkat(dirfd(above.handle), done.name.c_str(), AT_REMOVEDIR) != 0 && known) {
    stuck.insert({info.st_dev, info.st_ino});
  }
  return true;
}

// Enters the subdirectory name of the level at the top; false when it cannot be opened.
bool enter_level(std::vector<RemovalLevel>& levels, const char* name) {
  RemovalLevel& here = levels.back();
  int child = open_for_removal(dirfd(here.handle), name, true);
  DIR* handle = child >= 0 ? fdopendir(child) : nullptr;
  if (handle == nullptr) {
    if (child >= 0) close(child);
    return false;
  }
  if (levels.size() >= MAX_OPEN_LEVELS) {
    closedir(here.handle);
    here.handle = nullptr;
  }
  levels.push_back({name, handle});
  return true;
}

// Removes everything below the directory fd (closed here), depth first on an explicit
// stack: descriptors, never a path, so that neither the depth nor the length of the paths
// limits it. A directory that cannot be removed is not entered again.
void empty_below(int dir_fd) {
  DIR* top = fdopendir(dir_fd);
  if (top == nullptr) {
    close(dir_fd);
    return;
  }
  std::vector<RemovalLevel> levels = {{"", top}};
  StuckDirectories stuck;
  while (!levels.empty()) {
    DIR* handle = levels.back().handle;
    const dirent* entry = readdir(handle);
    if (entry == nullptr) {
      if (!leave_level(levels, stuck)) break;
      continue;
    }
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    struct stat info;
    if (fstatat(dirfd(handle), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISDIR(info.st_mode)) {
      unlinkat(dirfd(handle), entry->d_name, 0);
    } else if (unlinkat(dirfd(handle), entry->d_name, AT_REMOVEDIR) != 0 &&
               !stuck.contains({info.st_dev, info.st_ino}) && !enter_level(levels, entry->d_name)) {
      stuck.insert({info.st_dev, info.st_ino});
    }
  }
  for (RemovalLevel& level : levels) {
    if (level.handle != nullptr) closedir(level.handle);
  }
}

}  // namespace

bool make_scratch_directory(const std::string& parent, std::string& dir) {
  std::string pattern = parent + "/" + TREE_TEMPLATE;
  if (mkdtemp(pattern.data()) == nullptr) return false;
  dir = pattern;
  return true;
}

bool make_private_tree(const std::string& target_dir, PrivateTree& tree) {
  if (!make_scratch_directory(target_dir, tree.root)) return false;
  tree.inner = tree.root + "/in/side";
  if (mkdir((tree.root + "/in").c_str(), 0700) != 0 || mkdir(tree.inner.c_str(), 0700) != 0) {
    remove_tree(tree.root);
    return false;
  }
  return true;
}

bool list_tree(const std::string& dir, std::vector<TreeEntry>& entries) {
  return walk_path(dir, MAX_LISTED_DEPTH, [&](int parent, const std::string& path, const char* name, const struct stat& info) {
    TreeEntry entry;
    entry.path = path;
    entry.kind = entry_kind(info.st_mode);
    entry.mode = info.st_mode & 07777;
    if (entry.kind == TreeEntryKind::FILE) {
      entry.size = static_cast<long long>(info.st_size);
      entry.links = static_cast<unsigned long>(info.st_nlink);
    }
    if (entry.kind == TreeEntryKind::LINK) entry.link_target = read_link(parent, name);
    entries.push_back(entry);
  });
}

bool tree_exceeds(const std::string& dir, const TreeUsage& limit) {
  TreeUsage usage;
  int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  return fd >= 0 && usage_exceeds(fd, 0, limit, true, usage);
}

bool tree_entries_exceed(const std::string& dir, long long entries) {
  TreeUsage usage;
  TreeUsage limit = {entries, LLONG_MAX};
  int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  return fd >= 0 && usage_exceeds(fd, 0, limit, false, usage);
}

long long free_bytes_at(const std::string& dir) {
  struct statvfs info;
  if (statvfs(dir.c_str(), &info) != 0) return -1;
  return static_cast<long long>(info.f_bfree) * static_cast<long long>(info.f_frsize);
}

void empty_directory(const std::string& dir) {
  int fd = open_for_removal(AT_FDCWD, dir.c_str(), false);
  if (fd >= 0) empty_below(fd);
}

void remove_tree(const std::string& dir) {
  empty_directory(dir);
  rmdir(dir.c_str());
}

bool directory_is_empty(const std::string& dir) {
  DIR* handle = opendir(dir.c_str());
  if (handle == nullptr) return false;
  bool empty = true;
  while (const dirent* entry = readdir(handle)) {
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
      empty = false;
      break;
    }
  }
  closedir(handle);
  return empty;
}

bool make_link_to(const std::string& target, const std::string& link_path) {
  return symlink(target.c_str(), link_path.c_str()) == 0;
}

}  // namespace adapters
