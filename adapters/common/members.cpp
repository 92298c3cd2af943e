/*
 * Decides from the member list alone, before anything is unpacked, whether an archive may be
 * unpacked. scan_and_check opens the file, lets the format's scanner fill the list and passes it
 * to check_members, which tests the limits, then indexes the link members, then tests each member
 * against that index. Paths are compared by their upper-cased parts, with both slashes as
 * separators. The first fault found refuses the whole archive.
 */
#include "adapters/common/members.hpp"

#include <unordered_map>

#include "adapters/common/messages.hpp"
#include "adapters/common/settings.hpp"
#include "platform/dos_path.hpp"

namespace {

constexpr size_t MAX_NAME_PART = 255;

// The added "/" makes the loop push the last part like the others. Empty and "." parts vanish, so
// "a\.\b//c" gives A, B, C. A ".." is kept, since path_leaves looks for it.
std::vector<std::string> path_parts(const std::string& stored_path) {
  std::vector<std::string> parts;
  std::string part;
  for (char ch : stored_path + "/") {
    if (ch != '/' && ch != '\\') {
      part += ch;
      continue;
    }
    if (!part.empty() && part != ".") parts.push_back(upper_ascii(part));
    part.clear();
  }
  return parts;
}

bool has_drive(const std::string& path) {
  return path.size() >= 2 && path[1] == ':' &&
         ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

// Up to two link members found at one place: enough to name one that is not the member
// being checked.
struct LinksHere {
  // Both point into the MemberList's own vector, so the list must not be changed while an index of
  // it is in use.
  const Member* first = nullptr;
  const Member* second = nullptr;
  void add(const Member* link) {
    if (first == nullptr) {
      first = link;
    } else if (second == nullptr) {
      second = link;
    }
  }
  // When first is the member itself the answer is second, which may be nullptr: a lone link never
  // counts as standing in its own way.
  const Member* other_than(const Member* member) const { return first != member ? first : second; }
};

// The link members by the paths they stand at (a trie of upper-cased path parts) and by
// their flat names, so that each member is checked against all of them in one walk down
// its own path.
struct LinkIndex {
  struct Node {
    std::unordered_map<std::string, size_t> children;
    LinksHere links;
  };
  // Node 0 is the root, the empty path. Children are held as indexes into this vector, because its
  // elements move when it grows.
  std::vector<Node> nodes = std::vector<Node>(1);
  std::unordered_map<std::string, LinksHere> by_flat_name;
};

LinkIndex index_links(const MemberList& list) {
  LinkIndex index;
  for (const Member& link : list.members) {
    if (link.kind != MEMBER_LINK) continue;
    std::vector<std::string> parts = path_parts(link.name);
    if (parts.empty()) continue;
    size_t node = 0;
    for (std::string& part : parts) {
      // Either finds the child or records the index that the next appended node will get, so the
      // append has to follow directly. A link "A/B" makes nodes 1 and 2; a later "A/C" reuses node
      // 1 and adds node 3.
      auto [child, made] = index.nodes[node].children.try_emplace(std::move(part), index.nodes.size());
      if (made) index.nodes.emplace_back();
      node = child->second;
    }
    index.nodes[node].links.add(&link);
    index.by_flat_name[upper_ascii(flat_name(link.name))].add(&link);
  }
  return index;
}

// The link member that the member would be written through: one at the member's path or
// above it, or one a flat extraction gives the same name; nullptr for none.
const Member* link_passed_through(const LinkIndex& index, const Member& member) {
  if (index.by_flat_name.empty()) return nullptr;
  // Covers tools that drop directories: a link "A/OUT" and a file "B/out" share no path, but both
  // would become OUT in one directory.
  auto same_name = index.by_flat_name.find(upper_ascii(flat_name(member.name)));
  if (same_name != index.by_flat_name.end()) {
    if (const Member* link = same_name->second.other_than(&member)) return link;
  }
  size_t node = 0;
  for (const std::string& part : path_parts(member.name)) {
    auto child = index.nodes[node].children.find(part);
    if (child == index.nodes[node].children.end()) return nullptr;
    node = child->second;
    // Tested after each step down, so a link at "A" is found for "A/B/FILE" at its first part, and
    // a link with the very same path at the last.
    if (const Member* link = index.nodes[node].links.other_than(&member)) return link;
  }
  return nullptr;
}

bool over_limits(const MemberList& list) {
  if (static_cast<long long>(list.members.size()) > adapter_settings.max_members) {
    note("more than " + std::to_string(adapter_settings.max_members) + " members: not unpacked");
    return true;
  }
  uint64_t total = 0;
  for (const Member& member : list.members) {
    total += member.size;
    // The single size is tested as well as the sum because a huge one could wrap the 64-bit total:
    // 10 plus 2^64 - 5 comes to 5, which would pass.
    if (member.size > static_cast<uint64_t>(adapter_settings.max_bytes) ||
        total > static_cast<uint64_t>(adapter_settings.max_bytes)) {
      note("members larger than " + std::to_string(adapter_settings.max_bytes) + " bytes: not unpacked");
      return true;
    }
  }
  return false;
}

// A part longer than the host's longest file name cannot be unpacked whole.
bool has_overlong_part(const std::string& stored_path) {
  for (const std::string& part : path_parts(stored_path)) {
    if (part.size() > MAX_NAME_PART) return true;
  }
  return false;
}

bool unsafe_member(const LinkIndex& links, const Member& member) {
  if (has_overlong_part(member.name)) {
    note("member name longer than " + std::to_string(MAX_NAME_PART) + " characters: " + member.name.substr(0, 40) + "...");
    return true;
  }
  if (path_leaves(member.name)) {
    note("member " + member.name + " would leave the target directory");
    return true;
  }
  // Judged by its text alone, so a target such as "A/../B" is refused too, although it would end
  // up inside.
  if (member.kind == MEMBER_LINK && path_leaves(member.link_target)) {
    note("link member " + member.name + " points outside: " + member.link_target);
    return true;
  }
  if (const Member* link = link_passed_through(links, member)) {
    note("member " + member.name + " would be written through the link " + link->name);
    return true;
  }
  return false;
}

}  // namespace

// A drive letter counts as leaving even without a slash, as in "C:FILE". Only a part that is
// exactly ".." counts, so "A..B" passes.
bool path_leaves(const std::string& stored_path) {
  if (stored_path.empty()) return false;
  if (stored_path[0] == '/' || stored_path[0] == '\\' || has_drive(stored_path)) return true;
  for (const std::string& part : path_parts(stored_path)) {
    if (part == "..") return true;
  }
  return false;
}

std::string flat_name(const std::string& stored_path) {
  // "DIR\SUB/FILE.TXT" gives "FILE.TXT"; a path that ends in a separator gives "".
  size_t cut = stored_path.find_last_of("/\\");
  return cut == std::string::npos ? stored_path : stored_path.substr(cut + 1);
}

Outcome check_members(const MemberList& list) {
  if (over_limits(list)) return OUTCOME_DAMAGED;
  LinkIndex links = index_links(list);
  for (const Member& member : list.members) {
    if (unsafe_member(links, member)) return OUTCOME_DAMAGED;
  }
  return OUTCOME_OK;
}

Outcome scan_and_check(const std::string& host_path, ArchiveScanner scanner, MemberList& list) {
  ArchiveFile file;
  if (!open_archive_file(host_path, file)) {
    note("cannot open " + host_path);
    return OUTCOME_CANNOT_OPEN;
  }
  // The scanner gets the member limit too, so it can stop early on an archive with countless
  // entries instead of listing them all.
  ScanResult result = scanner(file, list, adapter_settings.max_members);
  // Closed before the result is looked at, so that none of the returns below leaves the file open.
  close_archive_file(file);
  if (result == SCAN_TOO_MANY) {
    note("more than " + std::to_string(adapter_settings.max_members) + " members: not unpacked");
    return OUTCOME_DAMAGED;
  }
  if (result == SCAN_DAMAGED) {
    note("damaged archive: " + list.problem);
    return OUTCOME_DAMAGED;
  }
  return check_members(list);
}
