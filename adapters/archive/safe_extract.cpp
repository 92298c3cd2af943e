#include "adapters/archive/safe_extract.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "adapters/archive/member_arrival.hpp"
#include "adapters/archive/members.hpp"
#include "adapters/archive/private_tree.hpp"
#include "adapters/archive/write_room.hpp"
#include "adapters/common/captured_output.hpp"
#include "adapters/common/dos_files.hpp"
#include "adapters/common/messages.hpp"
#include "adapters/common/settings.hpp"
#include "adapters/common/tool_result.hpp"
#include "platform/ascii_case.hpp"
#include "platform/write_confinement.hpp"

namespace adapters {

namespace {

// Where the tool's files lie in the walked tree: below "in/side/" of a private tree, or
// at the top of a directory the tool was confined to.
struct Layout {
  std::string_view inner_prefix;
  // The prefix's own directories ("in" and "in/side"), which the walks count too.
  long long own_directories() const { return std::count(inner_prefix.begin(), inner_prefix.end(), '/'); }
  bool confined() const { return inner_prefix.empty(); }
};
constexpr Layout PRIVATE_TREE = {"in/side/"};
constexpr Layout CONFINED = {""};

bool unconfined_for_tests = false;

struct FileToMove {
  std::string path;  // below the walked root
  std::string name;  // in the target
  unsigned mode;     // as the tool left it
};

// What a tool may write beyond the members' declared data: room for the small files of
// its own some tools leave beside the members.
constexpr uint64_t DECLARED_SLACK = 1u << 20;

// The most bytes a tool may write: max_bytes, and once the headers are read no more than
// their members declare (and the slack). max_bytes may follow a large free space; data
// inflating past its headers is stopped at what they declare, not when the disk is full.
long long bound_by_declared(uint64_t declared, const MemberList& expected) {
  uint64_t limit = static_cast<uint64_t>(adapter_settings.max_bytes);
  if (expected.members.empty() || declared >= limit || limit - declared <= DECLARED_SLACK) {
    return adapter_settings.max_bytes;
  }
  return static_cast<long long>(declared + DECLARED_SLACK);
}

long long byte_bound(const MemberList& expected) { return bound_by_declared(declared_file_bytes(expected), expected); }

// The largest file a tool may write: likewise, by the largest member declared.
long long file_size_bound(const MemberList& expected) {
  uint64_t largest = 0;
  for (const Member& member : expected.members) {
    if (member.kind == MemberKind::FILE) largest = std::max(largest, member.size);
  }
  return bound_by_declared(largest, expected);
}

bool over_limits(long long entries, long long bytes, const MemberList& expected) {
  return entries > adapter_settings.max_members || bytes > byte_bound(expected);
}

bool is_own_directory(const TreeEntry& entry, const Layout& layout) {
  return entry.kind == TreeEntryKind::DIRECTORY && !layout.confined() &&
         layout.inner_prefix.starts_with(entry.path + "/");
}

// The last stored member of each name, by the name upper-cased: of names that differ only
// in case, DOS would have left the last in the archive.
struct StoredName {
  std::string name;      // the flat name as stored
  const Member* member;  // the member, for its stored path
};
using StoredNames = std::unordered_map<std::string, StoredName>;

StoredNames stored_names(const MemberList& expected) {
  StoredNames names;
  names.reserve(expected.members.size());
  for (const Member& member : expected.members) {
    if (member.kind == MemberKind::DIRECTORY || member.kind == MemberKind::LINK) continue;
    std::string stored = flat_name(member.name);
    if (stored.empty() || stored.find('\0') != std::string::npos) continue;
    std::string key = upper_ascii(stored);
    names.insert_or_assign(std::move(key), StoredName{std::move(stored), &member});
  }
  return names;
}

// A stored path with '/' between its parts.
std::string slashed(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  return path;
}

// The name in the target: the stored name when the tool changed only the case (lhasa
// lower-cases DOS names), else the file's own name.
std::string target_name(const std::string& name, const StoredNames& stored) {
  auto found = stored.find(upper_ascii(name));
  return found == stored.end() ? name : found->second.name;
}

// Which of several files that end under one name is the last stored member: the one at
// its stored path, else the only one with its exact name; npos when that cannot be told.
size_t last_stored(const std::vector<const FileToMove*>& group, const StoredNames& stored, const Layout& layout) {
  auto last = stored.find(upper_ascii(group.front()->name));
  if (last == stored.end()) return std::string::npos;
  size_t exact = std::string::npos, exact_count = 0;
  std::string last_path = slashed(last->second.member->name);
  for (size_t i = 0; i < group.size(); ++i) {
    if (group[i]->path.substr(layout.inner_prefix.size()) == last_path) return i;
    if (flat_name(group[i]->path) == last->second.name) exact = i, ++exact_count;
  }
  return exact_count == 1 ? exact : std::string::npos;
}

// DOS holds one file of a name, whatever its case: of files that would end under names
// differing only in case, the last stored member's stays and the others are dropped;
// false (with a message) when which one that is cannot be told.
bool names_shared(const std::vector<FileToMove>& files) {
  std::unordered_set<std::string> names;
  names.reserve(files.size());
  for (const FileToMove& file : files) {
    if (!names.insert(upper_ascii(file.name)).second) return true;
  }
  return false;
}

bool keep_one_per_name(std::vector<FileToMove>& files, const StoredNames& stored, const Layout& layout) {
  if (!names_shared(files)) return true;
  std::unordered_map<std::string, std::vector<const FileToMove*>> groups;
  groups.reserve(files.size());
  for (const FileToMove& file : files) groups[upper_ascii(file.name)].push_back(&file);
  std::vector<FileToMove> kept;
  kept.reserve(groups.size());
  for (const FileToMove& file : files) {
    const std::vector<const FileToMove*>& group = groups[upper_ascii(file.name)];
    if (group.size() == 1) {
      kept.push_back(file);
      continue;
    }
    if (group.front() != &file) continue;  // a group is settled at its first file
    size_t last = last_stored(group, stored, layout);
    if (last == std::string::npos) {
      note("members of one name, whatever its case, and which came last is unknown: " + file.name);
      return false;
    }
    note("members of one name, whatever its case: the last stored is kept: " + group[last]->name);
    kept.push_back(*group[last]);
  }
  files = std::move(kept);
  return true;
}

// The link members the headers declare, by flat name upper-cased and target: the member
// checks judged each against the directory it was stored in, so a flat unpack that put it
// elsewhere (where "../file" would point out) drops it as it stands.
std::unordered_set<std::string> declared_links(const MemberList& expected) {
  std::unordered_set<std::string> links;
  for (const Member& member : expected.members) {
    if (member.kind == MemberKind::LINK) links.insert(upper_ascii(flat_name(member.name)) + '\0' + member.link_target);
  }
  return links;
}

bool declared_link(const TreeEntry& entry, const std::unordered_set<std::string>& links) {
  return links.contains(upper_ascii(flat_name(entry.path)) + '\0' + entry.link_target);
}

// Sorts the walked entries into files to move; false (with a message) for an escape.
bool sort_entries(const std::vector<TreeEntry>& entries, const MemberList& expected, const Layout& layout,
                  std::vector<FileToMove>& files) {
  StoredNames stored = stored_names(expected);
  std::unordered_set<std::string> links = declared_links(expected);
  long long bytes = 0;
  for (const TreeEntry& entry : entries) {
    if (is_own_directory(entry, layout)) continue;
    if (entry.path.compare(0, layout.inner_prefix.size(), layout.inner_prefix) != 0) {
      note("a member climbed out of the target directory: " + entry.path);
      return false;
    }
    if (entry.kind == TreeEntryKind::LINK && path_leaves(entry.link_target) && !declared_link(entry, links)) {
      note("link member points outside: " + entry.path + " -> " + entry.link_target);
      return false;
    }
    if (entry.kind == TreeEntryKind::LINK || entry.kind == TreeEntryKind::OTHER) {
      note("special member dropped: " + entry.path.substr(layout.inner_prefix.size()));
    }
    if (entry.kind != TreeEntryKind::FILE) continue;
    // A second link to a file is a hard link the tool made, maybe to a file outside: its
    // name would carry that file's contents, and a later chmod would change that file.
    if (entry.links > 1) {
      note("a member is a hard link: " + entry.path.substr(layout.inner_prefix.size()));
      return false;
    }
    bytes += entry.size;
    files.push_back({entry.path, target_name(flat_name(entry.path), stored), entry.mode});
  }
  if (over_limits(static_cast<long long>(entries.size()) - layout.own_directories(), bytes, expected)) {
    note("the archive unpacks to more than its headers declare or the limits allow");
    return false;
  }
  return keep_one_per_name(files, stored, layout);
}

mode_t file_mode() {
  mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

void take_back(const std::string& target_dir, const std::vector<std::string>& moved) {
  for (const std::string& name : moved) unlink((target_dir + "/" + name).c_str());
}

// The target's entries by their names upper-cased, but for our own private tree: a file
// moved in replaces one whose name differs only in case, as on DOS.
std::unordered_map<std::string, std::string> target_entries(const std::string& target_dir, const PrivateTree& tree) {
  std::unordered_map<std::string, std::string> names;
  std::string own = flat_name(tree.root);
  DIR* dir = opendir(target_dir.c_str());
  if (dir == nullptr) return names;
  while (const dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name != "." && name != ".." && name != own) names.emplace(upper_ascii(name), name);
  }
  closedir(dir);
  return names;
}

// Directories opened once for the moves, so that a rename looks up no path: the private
// root (a file's path is below it) and the target.
struct MoveDirs {
  int root = -1;
  int target = -1;
  ~MoveDirs() {
    if (root >= 0) close(root);
    if (target >= 0) close(target);
  }
};

bool open_move_dirs(const PrivateTree& tree, const std::string& target_dir, MoveDirs& dirs) {
  int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
  dirs.root = open(tree.root.c_str(), flags);
  dirs.target = open(target_dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  return dirs.root >= 0 && dirs.target >= 0;
}

bool move_files(const PrivateTree& tree, const std::vector<FileToMove>& files, const std::string& target_dir) {
  MoveDirs dirs;
  if (!open_move_dirs(tree, target_dir, dirs)) {
    note("cannot move the members into " + target_dir);
    return false;
  }
  std::unordered_map<std::string, std::string> present = target_entries(target_dir, tree);
  mode_t mode = file_mode();
  std::vector<std::string> moved;
  moved.reserve(files.size());
  for (const FileToMove& file : files) {
    auto same = present.find(upper_ascii(file.name));
    const std::string& name = same == present.end() ? file.name : same->second;
    if (renameat(dirs.root, file.path.c_str(), dirs.target, name.c_str()) != 0) {
      note("cannot move " + file.name + " into " + target_dir);
      take_back(target_dir, moved);
      return false;
    }
    if (file.mode != mode) fchmodat(dirs.target, name.c_str(), mode, 0);
    moved.push_back(name);
  }
  return true;
}

// Renames the kept files of a confined unpacking to their names where the tool's case
// differs, and removes everything else it left (links, special files, the losers of one
// name); the tree is flat. False when a rename fails.
bool settle_in_place(const std::string& target_dir, const std::vector<TreeEntry>& listed,
                     const std::vector<FileToMove>& kept) {
  int dir = open(target_dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return false;
  std::unordered_set<std::string_view> keep;
  keep.reserve(kept.size());
  for (const FileToMove& file : kept) keep.insert(file.path);
  for (const TreeEntry& entry : listed) {
    if (!keep.contains(entry.path)) unlinkat(dir, entry.path.c_str(), 0);
  }
  mode_t mode = file_mode();
  bool sound = true;
  for (const FileToMove& file : kept) {
    if (file.path != file.name && renameat(dir, file.path.c_str(), dir, file.name.c_str()) != 0) {
      note("cannot move " + file.name + " into " + target_dir);
      sound = false;
      break;
    }
    if (file.mode != mode) fchmodat(dir, file.name.c_str(), mode, 0);
  }
  close(dir);
  return sound;
}

double monotonic_seconds() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

// The limits as a walk of the tree counts them: the private tree's own directories aside.
TreeUsage walk_limits(const Layout& layout, const MemberList& expected) {
  return {adapter_settings.max_members + layout.own_directories(), byte_bound(expected)};
}

// Watches the tree's growth while the tool runs. A walk costs time in proportion to the
// entries so far, so walks are spaced by WATCH_SPACING times the last one's length: the
// watch takes a small share of the time however often it is asked, and an archive of
// few large members (the cheap walks) is still checked often. Most walks count the
// entries alone (readdir gives their kinds); every SIZED_WALK_EVERY-th walk looks at the
// files' sizes too, and so does any walk once the file system has lost more free space
// since the tool started than the byte limit allows. The free space only hastens the
// sized walk: other programs freeing space on the same file system may hide the tree's
// growth from it. (No file outgrows the file size limit.)
constexpr double WATCH_SPACING = 10.0;
constexpr int SIZED_WALK_EVERY = 4;

struct TreeWatch {
  const std::string* root;
  TreeUsage limit;
  long long free_at_start = -1;
  double next_walk = 0;
  int walks_since_sized = 0;
  bool space_may_be_over() const {
    long long free_now = free_bytes_at(*root);
    return free_at_start < 0 || free_now < 0 || free_at_start - free_now > limit.bytes;
  }
  bool walk() {
    if (++walks_since_sized < SIZED_WALK_EVERY && !space_may_be_over()) return tree_entries_exceed(*root, limit.entries);
    walks_since_sized = 0;
    return tree_exceeds(*root, limit);
  }
  bool operator()() {
    double start = monotonic_seconds();
    if (start < next_walk) return false;
    bool over = walk();
    next_walk = start + (monotonic_seconds() - start) * (1.0 + WATCH_SPACING);
    return over;
  }
};

// Where the tool unpacks and what watches it: the tool writes into tool_dir, the walks
// count everything below root; confined, the kernel lets it write nowhere else.
struct UnpackPlace {
  std::string tool_dir;
  std::string root;
  Layout layout;
};

struct Unpacking {
  Outcome outcome = Outcome::FAILED;
  bool tool_failed = false;  // the tool ended badly, not for the time or the limits
  bool no_room = false;      // and the file system could not have taken the members
};

// Outcomes of a confined tool that the kernel's rule may have caused: a write it refused
// outside the target, taken by the tool for a write error, or an exit code its table does
// not know, or a crash. Whatever the tool itself calls the archive's fault (damaged, a
// warning, nothing to do) is the archive's verdict, and so is a hard link the kernel
// refused; those are never run again unconfined.
const Outcome RULE_MAY_CAUSE[] = {Outcome::FAILED, Outcome::WRITE_FAILED, Outcome::CANNOT_CREATE};

bool rule_may_have_failed_it(const Unpacking& unpacking) {
  if (!unpacking.tool_failed || unpacking.no_room) return false;
  for (Outcome outcome : RULE_MAY_CAUSE) {
    if (unpacking.outcome == outcome) return true;
  }
  return false;
}

// The regular members' declared bytes that the files below root fall short of.
uint64_t missing_bytes(const std::string& root, const MemberList& expected) {
  std::vector<TreeEntry> entries;
  uint64_t written = 0;
  if (list_tree(root, entries)) {
    for (const TreeEntry& entry : entries) {
      if (entry.kind == TreeEntryKind::FILE) written += static_cast<uint64_t>(entry.size);
    }
  }
  uint64_t declared = declared_file_bytes(expected);
  return declared > written ? declared - written : 0;
}

// A tool that failed, or left a member short, where the file system could not take what
// is missing has not judged the archive: the host could not write. Asked while the
// tool's files are still there, so that the probe finds the room they left.
bool out_of_room(const std::string& root, const MemberList& expected) {
  uint64_t missing = missing_bytes(root, expected);
  if (!host_cannot_write(root, missing)) return false;
  note("the file system of " + root + " cannot take the " + grouped_number(std::max(missing, PROBE_LEAST_BYTES)) +
       " bytes the members still lack (full or failing): the archive could not be checked");
  return true;
}

// A tool stopped by the file size limit, or failing at it, fails for the archive's size:
// its declared sizes passed the limits, so its data runs past them. A tool failing for
// want of room has not judged the archive.
Unpacking run_unpacking(const UnpackPlace& place, const UnpackCall& make_call, std::span<const ToolCode> codes,
                        const MemberList& expected) {
  ToolCall call = make_call(place.tool_dir);
  call.dir = place.tool_dir;  // a path a member makes relative to the working directory stays inside
  call.file_size_limit = file_size_bound(expected);
  if (place.layout.confined()) call.confine_writes_to = place.root;
  call.shut_in = place.layout.confined();
  TreeUsage limit = walk_limits(place.layout, expected);
  // The tool's words are held and passed on escaped; its last one is the reason of a
  // failure or a warning, which fails the upload as surely as damage does.
  CapturedOutput captured;
  if (call.output_file.empty() && call.output_fd < 0 && call.error_fd < 0 && open_captured_output(captured)) {
    call.output_fd = captured.out;
    call.error_fd = captured.err;
  }
  ToolRun run = run_host_tool(call, TreeWatch{&place.root, limit, free_bytes_at(place.root)});
  Outcome outcome = tool_outcome(run, codes);
  if (captured.err >= 0) {
    pass_on_captured_output(captured);
    std::string said = last_captured_line(captured);
    if (outcome != Outcome::OK && run.end == ToolEnd::EXITED && !said.empty()) {
      note(host_name_part(call.program) + " says: " + said);
    }
  }
  if (run.end == ToolEnd::OVER_LIMIT || (outcome != Outcome::OK && outcome != Outcome::WARNING && tree_exceeds(place.root, limit))) {
    note("the archive unpacks to more than its headers declare or the limits allow");
    return {Outcome::DAMAGED, false};
  }
  bool failed = outcome != Outcome::OK && (run.end == ToolEnd::EXITED || run.end == ToolEnd::SIGNALLED ||
                                           run.end == ToolEnd::NOT_STARTED);
  if (failed && run.end != ToolEnd::NOT_STARTED && out_of_room(place.root, expected)) {
    return {Outcome::WRITE_FAILED, true, true};
  }
  return {outcome, failed};
}

// Walks what the tool left; false (with a message, the outcome set) when it cannot be.
bool list_unpacked(const UnpackPlace& place, Outcome& outcome, std::vector<TreeEntry>& entries) {
  if (outcome == Outcome::OK && interrupted()) outcome = Outcome::INTERRUPTED;
  if (outcome != Outcome::OK) return false;
  if (list_tree(place.root, entries)) return true;
  note("the unpacked tree cannot be walked (unreadable or too deep)");
  outcome = Outcome::DAMAGED;
  return false;
}

// Checks what the tool left as a whole: the files to keep, or a failure. The entries are
// its own copy, since the empty files made for directories leave it.
Outcome check_listed(const UnpackPlace& place, const MemberList& expected, std::vector<TreeEntry> entries,
                     std::vector<FileToMove>& files) {
  if (expected.whole && !settle_arrivals(expected, entries)) {
    if (out_of_room(place.root, expected)) return Outcome::WRITE_FAILED;
    note("the archive is damaged");
    return Outcome::DAMAGED;
  }
  if (!sort_entries(entries, expected, place.layout, files)) return Outcome::DAMAGED;
  return Outcome::OK;
}

Outcome check_unpacked(const UnpackPlace& place, const MemberList& expected, Outcome outcome,
                       std::vector<FileToMove>& files) {
  std::vector<TreeEntry> entries;
  if (!list_unpacked(place, outcome, entries)) return outcome;
  return check_listed(place, expected, std::move(entries), files);
}

// The tool has run in the private tree: checks what it left, moves the files into the
// target when move is set, and removes the tree.
Outcome settle_private_tree(const PrivateTree& tree, const std::string& target_dir, const MemberList& expected,
                            bool move, Outcome outcome) {
  UnpackPlace place = {tree.inner, tree.root, PRIVATE_TREE};
  std::vector<FileToMove> files;
  outcome = check_unpacked(place, expected, outcome, files);
  if (outcome == Outcome::OK && move && !move_files(tree, files, target_dir)) outcome = Outcome::WRITE_FAILED;
  remove_tree(tree.root);
  return outcome;
}

// Unpacks into a private tree in target_dir; moves the files into it only when move is set.
Outcome unpack_in_private_tree(const UnpackCall& make_call, std::span<const ToolCode> tool_codes,
                               const std::string& target_dir, const MemberList& expected, bool move) {
  PrivateTree tree;
  if (!make_private_tree(target_dir, tree)) {
    note("cannot write into " + target_dir);
    return Outcome::WRITE_FAILED;
  }
  Outcome outcome = run_unpacking({tree.inner, tree.root, PRIVATE_TREE}, make_call, tool_codes, expected).outcome;
  return settle_private_tree(tree, target_dir, expected, move, outcome);
}

bool holds_directory(const std::vector<TreeEntry>& entries) {
  return std::any_of(entries.begin(), entries.end(),
                     [](const TreeEntry& entry) { return entry.kind == TreeEntryKind::DIRECTORY; });
}

// A confined tool that kept directories: what it left goes into a private tree, from where
// the files are moved out flat, as though it had unpacked there.
Outcome settle_nested(const std::string& target_dir, const std::vector<TreeEntry>& entries,
                      const MemberList& expected) {
  PrivateTree tree;
  if (!make_private_tree(target_dir, tree)) {
    note("cannot write into " + target_dir);
    return Outcome::WRITE_FAILED;
  }
  for (const TreeEntry& entry : entries) {
    bool top = entry.path.find('/') == std::string::npos;
    if (top && rename((target_dir + "/" + entry.path).c_str(), (tree.inner + "/" + entry.path).c_str()) != 0) {
      note("cannot move " + entry.path + " into " + tree.inner);
      remove_tree(tree.root);
      return Outcome::WRITE_FAILED;
    }
  }
  return settle_private_tree(tree, target_dir, expected, true, Outcome::OK);
}

// What a confined unpacking came to: settled when the outcome is the archive's verdict.
// When the tool itself failed, the kernel's rule may be what it tripped on; the target is
// emptied again, and the archive goes the private tree's way.
struct ConfinedResult {
  Outcome outcome;
  bool settled;
};

// The tool unpacks straight into the empty target, confined to writing there; a flat
// result needs no moves.
ConfinedResult unpack_confined(const UnpackCall& make_call, std::span<const ToolCode> tool_codes,
                               const std::string& target_dir, const MemberList& expected) {
  UnpackPlace place = {target_dir, target_dir, CONFINED};
  Unpacking unpacking = run_unpacking(place, make_call, tool_codes, expected);
  if (rule_may_have_failed_it(unpacking)) {
    empty_directory(target_dir);
    return {unpacking.outcome, false};
  }
  if (unpacking.tool_failed) {
    empty_directory(target_dir);
    return {unpacking.outcome, true};
  }
  std::vector<TreeEntry> entries;
  std::vector<FileToMove> files;
  Outcome outcome = unpacking.outcome;
  if (list_unpacked(place, outcome, entries)) {
    if (holds_directory(entries)) {
      outcome = settle_nested(target_dir, entries, expected);
    } else {
      outcome = check_listed(place, expected, entries, files);
      if (outcome == Outcome::OK && !settle_in_place(target_dir, entries, files)) outcome = Outcome::WRITE_FAILED;
    }
  }
  if (outcome != Outcome::OK) empty_directory(target_dir);
  return {outcome, true};
}

// A confined trial in a fresh directory of its own inside scratch_dir, removed again.
ConfinedResult trial_confined(const UnpackCall& make_call, std::span<const ToolCode> tool_codes,
                              const std::string& scratch_dir, const MemberList& expected) {
  std::string root;
  if (!make_scratch_directory(scratch_dir, root)) return {Outcome::WRITE_FAILED, true};
  UnpackPlace place = {root, root, CONFINED};
  Unpacking unpacking = run_unpacking(place, make_call, tool_codes, expected);
  Outcome outcome = unpacking.outcome;
  if (!unpacking.tool_failed) {
    std::vector<FileToMove> files;
    outcome = check_unpacked(place, expected, outcome, files);
  }
  remove_tree(root);
  return {outcome, !rule_may_have_failed_it(unpacking)};
}

bool may_confine() { return !unconfined_for_tests && write_confinement_available(); }

}  // namespace

Outcome unpack_safely(const UnpackCall& make_call, std::span<const ToolCode> tool_codes,
                      const std::string& target_dir, const MemberList& expected) {
  if (may_confine() && directory_is_empty(target_dir)) {
    ConfinedResult confined = unpack_confined(make_call, tool_codes, target_dir, expected);
    if (confined.settled) return confined.outcome;
  }
  return unpack_in_private_tree(make_call, tool_codes, target_dir, expected, true);
}

Outcome trial_unpack(const UnpackCall& make_call, std::span<const ToolCode> tool_codes,
                     const std::string& scratch_dir, const MemberList& expected) {
  if (may_confine()) {
    ConfinedResult confined = trial_confined(make_call, tool_codes, scratch_dir, expected);
    if (confined.settled) return confined.outcome;
  }
  return unpack_in_private_tree(make_call, tool_codes, scratch_dir, expected, false);
}

void unpack_without_confinement(bool without) { unconfined_for_tests = without; }

}  // namespace adapters
