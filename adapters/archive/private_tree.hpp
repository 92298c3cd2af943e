#pragma once
// A private directory tree inside the target where a tool unpacks, walked with lstat and
// never through a link, and removed again without following one.
#include <string>
#include <vector>

namespace adapters {

struct PrivateTree {
  std::string root;   // a fresh directory of mode 0700 inside the target
  std::string inner;  // two levels below root: where the tool unpacks, so that a member
                      // climbing out of it is still caught inside root
};

enum class TreeEntryKind { FILE, DIRECTORY, LINK, OTHER };

struct TreeEntry {
  std::string path;         // relative to the walked directory, '/' between parts
  TreeEntryKind kind = TreeEntryKind::OTHER;
  long long size = 0;       // of a regular file
  unsigned mode = 0;        // the permission bits
  unsigned long links = 1;  // of a regular file: its link count (more than one: a hard link)
  std::string link_target;  // of a link
};

struct TreeUsage {
  long long entries = 0;
  long long bytes = 0;
};

// Makes a fresh private tree in the target directory; false when it cannot be made.
bool make_private_tree(const std::string& target_dir, PrivateTree& tree);
// Everything below dir, depth first; false when a directory cannot be read or the tree is
// deeper than a sane archive makes.
bool list_tree(const std::string& dir, std::vector<TreeEntry>& entries);
// True once the entries below dir, or the bytes of its regular files, exceed the limit's.
// Cheap enough to watch a running tool with: only regular files are looked at with
// fstatat, and the walk stops at the first excess. An unreadable part is left out (the
// full walk after the tool finds it).
bool tree_exceeds(const std::string& dir, const TreeUsage& limit);
// True once the entries below dir exceed the count: tree_exceeds without any fstatat.
bool tree_entries_exceed(const std::string& dir, long long entries);
// The free bytes of the file system dir lies on; -1 when they cannot be told.
long long free_bytes_at(const std::string& dir);
// Removes dir and everything below it; links are removed, never followed.
void remove_tree(const std::string& dir);
// Removes everything below dir, as remove_tree does, but keeps dir.
void empty_directory(const std::string& dir);
// True when dir can be read and holds no entry.
bool directory_is_empty(const std::string& dir);
// Makes a fresh directory of mode 0700 inside parent, named as a private tree is; false
// when it cannot be made.
bool make_scratch_directory(const std::string& parent, std::string& dir);
// Makes a symbolic link at link_path to target (a new name only); false when it cannot.
bool make_link_to(const std::string& target, const std::string& link_path);

}  // namespace adapters
