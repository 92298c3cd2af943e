/*
 * Lets a tool unpack into a private tree inside the target directory and inspects what really
 * arrived before any of it reaches the target. Both public functions share unpack_into, where each
 * step runs only while the outcome is still OK: run the tool, walk the tree, settle the arrivals,
 * sort the entries, move the files. Once made, the tree is removed whatever the outcome. A trial
 * takes the same steps except the move.
 */
#include "adapters/common/safe_extract.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string_view>
#include <vector>

#include "adapters/archive/member_arrival.hpp"
#include "adapters/common/messages.hpp"
#include "adapters/common/private_tree.hpp"
#include "adapters/common/settings.hpp"
#include "adapters/common/tool_result.hpp"
#include "platform/dos_path.hpp"

namespace {

// The tool works two levels below the private root, so a member that climbs by "../" or "../../"
// still lands inside the root, where the walk finds it outside this prefix.
constexpr std::string_view INNER_PREFIX = "in/side/";
constexpr long long OWN_DIRECTORIES = 2;  // "in" and "in/side"

struct FileToMove {
  std::string path;  // below the private root
  std::string name;  // in the target
};

bool over_limits(long long entries, long long bytes) {
  return entries > adapter_settings.max_members || bytes > adapter_settings.max_bytes;
}

bool is_own_directory(const TreeEntry& entry) {
  return entry.kind == ENTRY_DIRECTORY && (entry.path == "in" || entry.path == "in/side");
}

// The name in the target: the file's own name, with the stored case when the tool
// changed only the case (lhasa lower-cases DOS names).
std::string target_name(const std::string& path, const MemberList& expected) {
  std::string name = flat_name(path);
  for (const Member& member : expected.members) {
    std::string stored = flat_name(member.name);
    // An unpacked "readme.txt" whose member is stored as "README.TXT" becomes "README.TXT". A
    // stored name with a NUL in it is passed over, because c_str() would end the path there.
    if (stored != name && upper_ascii(stored) == upper_ascii(name) && stored.find('\0') == std::string::npos) {
      return stored;
    }
  }
  return name;
}

// Sorts the walked entries into files to move; false (with a message) for an escape.
bool sort_entries(const std::vector<TreeEntry>& entries, const MemberList& expected,
                  std::vector<FileToMove>& files) {
  long long bytes = 0;
  for (const TreeEntry& entry : entries) {
    if (is_own_directory(entry)) continue;
    if (entry.path.compare(0, INNER_PREFIX.size(), INNER_PREFIX) != 0) {
      note("a member climbed out of the target directory: " + entry.path);
      return false;
    }
    // Links are never moved, but one that points outside still refuses the whole archive, while a
    // harmless one is only dropped with a message.
    if (entry.kind == ENTRY_LINK && path_leaves(entry.link_target)) {
      note("link member points outside: " + entry.path + " -> " + entry.link_target);
      return false;
    }
    if (entry.kind == ENTRY_LINK || entry.kind == ENTRY_OTHER) {
      note("special member dropped: " + entry.path.substr(INNER_PREFIX.size()));
    }
    // Directories are skipped as well: files go into the target by their flat names, without the
    // tree above them.
    if (entry.kind != ENTRY_FILE) continue;
    bytes += entry.size;
    files.push_back({entry.path, target_name(entry.path, expected)});
  }
  // The count takes in directories and dropped entries, not just files; the two levels made here
  // are taken off again. With a limit of 100 members, 102 walked entries still pass.
  if (over_limits(static_cast<long long>(entries.size()) - OWN_DIRECTORIES, bytes)) {
    note("the archive unpacks to more than the limits allow");
    return false;
  }
  return true;
}

mode_t file_mode() {
  // The mask can only be read by setting it, so it is put back at once. A mask of 022 gives mode
  // 0644.
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

void take_back(const std::string& target_dir, const std::vector<std::string>& moved) {
  for (const std::string& name : moved) unlink((target_dir + "/" + name).c_str());
}

bool move_files(const PrivateTree& tree, const std::vector<FileToMove>& files, const std::string& target_dir) {
  std::vector<std::string> moved;
  for (const FileToMove& file : files) {
    std::string to = target_dir + "/" + file.name;
    // The tree lies within the target directory, so this is normally a rename on one file system,
    // with no copying. It replaces a file or link of the same name and does not follow the link.
    if (rename((tree.root + "/" + file.path).c_str(), to.c_str()) != 0) {
      note("cannot move " + file.name + " into " + target_dir);
      take_back(target_dir, moved);
      return false;
    }
    // Replaces the mode the tool gave the file, so execute and set-user-ID bits from the archive
    // do not survive.
    chmod(to.c_str(), file_mode());
    // Noted only after the rename has worked, so take_back unlinks just the names that were moved.
    moved.push_back(file.name);
  }
  return true;
}

Outcome run_unpacking(const PrivateTree& tree, const UnpackCall& make_call, std::span<const ToolCode> codes) {
  ToolCall call = make_call(tree.inner);
  // Set after make_call, so it overrides a limit chosen there. It bounds each file by itself; the
  // watch below bounds the tree as a whole.
  call.file_size_limit = adapter_settings.max_bytes;
  TreeUsage limit = {adapter_settings.max_members + OWN_DIRECTORIES, adapter_settings.max_bytes};
  // The watch looks only at intervals, so a quick tool can finish unseen; sort_entries therefore
  // tests the limits again on the finished tree.
  ToolRun run = run_host_tool(call, [&tree, &limit] { return tree_exceeds(tree.root, limit); });
  if (run.end == TOOL_OVER_LIMIT) note("the archive unpacks to more than the limits allow");
  return tool_outcome(run, codes);
}

// Unpacks into a private tree in target_dir; moves the files into it only when move is set.
Outcome unpack_into(const UnpackCall& make_call, std::span<const ToolCode> tool_codes,
                    const std::string& target_dir, const MemberList& expected, bool move) {
  PrivateTree tree;
  if (!make_private_tree(target_dir, tree)) {
    note("cannot write into " + target_dir);
    return OUTCOME_WRITE_FAILED;
  }
  Outcome outcome = run_unpacking(tree, make_call, tool_codes);
  std::vector<TreeEntry> entries;
  std::vector<FileToMove> files;
  // A signal that came after the tool had ended is not in its result, so it is asked for here,
  // before files are moved.
  if (outcome == OUTCOME_OK && interrupted()) outcome = OUTCOME_INTERRUPTED;
  if (outcome == OUTCOME_OK && !list_tree(tree.root, entries)) {
    note("the unpacked tree cannot be walked (unreadable or too deep)");
    outcome = OUTCOME_DAMAGED;
  }
  if (outcome == OUTCOME_OK && expected.whole && !settle_arrivals(expected, entries)) outcome = OUTCOME_DAMAGED;
  if (outcome == OUTCOME_OK && !sort_entries(entries, expected, files)) outcome = OUTCOME_DAMAGED;
  if (outcome == OUTCOME_OK && move && !move_files(tree, files, target_dir)) outcome = OUTCOME_WRITE_FAILED;
  // After a successful move this still clears the emptied directories and the entries that were
  // dropped.
  remove_tree(tree.root);
  return outcome;
}

}  // namespace

Outcome unpack_safely(const UnpackCall& make_call, std::span<const ToolCode> tool_codes,
                      const std::string& target_dir, const MemberList& expected) {
  return unpack_into(make_call, tool_codes, target_dir, expected, true);
}

Outcome trial_unpack(const UnpackCall& make_call, std::span<const ToolCode> tool_codes,
                     const std::string& scratch_dir, const MemberList& expected) {
  return unpack_into(make_call, tool_codes, scratch_dir, expected, false);
}
