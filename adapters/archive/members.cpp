#include "adapters/archive/members.hpp"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <unordered_map>

#include "adapters/archive/archive_file.hpp"
#include "adapters/common/messages.hpp"
#include "adapters/common/settings.hpp"
#include "platform/ascii_case.hpp"
#include "platform/dos_path.hpp"

namespace adapters {

namespace {

constexpr size_t MAX_NAME_PART = 255;
// No sane archive nests a member deeper; the walk after unpacking goes no deeper either.
constexpr size_t MAX_MEMBER_PARTS = 64;

bool has_drive(const std::string& path) {
  return path.size() >= 2 && path[1] == ':' &&
         ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

// The parts of a path, but empty and "." parts, as views into it.
void split_parts(std::string_view path, std::vector<std::string_view>& parts) {
  parts.clear();
  const char* at = path.data();
  const char* end = at + path.size();
  while (at < end) {
    const char* start = at;
    while (at < end && *at != '/' && *at != '\\') ++at;
    size_t length = static_cast<size_t>(at - start);
    if (length != 0 && !(length == 1 && *start == '.')) parts.emplace_back(start, length);
    ++at;
  }
}

// Whether a link's target climbs above the top, from the depth of the link's own
// directory below it; parts is scratch.
bool target_climbs_out(long long depth, const std::string& target, std::vector<std::string_view>& parts) {
  if (target.empty()) return false;
  if (target[0] == '/' || target[0] == '\\' || has_drive(target)) return true;
  split_parts(target, parts);
  for (std::string_view part : parts) {
    depth += part == ".." ? -1 : 1;
    if (depth < 0) return true;
  }
  return false;
}

std::string_view flat_part(std::string_view upper) {
  size_t cut = upper.find_last_of("/\\");
  return cut == std::string_view::npos ? upper : upper.substr(cut + 1);
}

// Up to two link members found at one place: enough to name one that is not the member
// being checked.
struct LinksHere {
  const Member* first = nullptr;
  const Member* second = nullptr;
  void add(const Member* link) {
    if (first == nullptr) {
      first = link;
    } else if (second == nullptr) {
      second = link;
    }
  }
  const Member* other_than(const Member* member) const { return first != member ? first : second; }
};

// A step in the trie of link paths: from a node by one upper-cased part.
struct Step {
  size_t node;
  std::string_view part;
  bool operator==(const Step& other) const { return node == other.node && part == other.part; }
};

struct StepHash {
  size_t operator()(const Step& step) const {
    return std::hash<std::string_view>{}(step.part) ^ (step.node * 0x9E3779B97F4A7C15ULL);
  }
};

// The link members by the paths they stand at (a trie of upper-cased path parts, all in
// one table) and by their flat names, so that a member is checked against all of them in
// one walk down its own path.
struct LinkIndex {
  std::vector<std::string> names;  // the links' names upper-cased; the views point into them
  std::unordered_map<Step, size_t, StepHash> steps;
  std::vector<LinksHere> at_node = std::vector<LinksHere>(1);
  std::unordered_map<std::string_view, LinksHere> by_flat_name;
};

void index_links(const MemberList& list, LinkIndex& index) {
  size_t links = 0;
  for (const Member& member : list.members) links += member.kind == MemberKind::LINK ? 1 : 0;
  if (links == 0) return;
  index.names.reserve(links);  // never moved again: the views stay valid
  index.steps.reserve(2 * links);
  index.at_node.reserve(2 * links + 1);
  index.by_flat_name.reserve(links);
  std::vector<std::string_view> parts;
  for (const Member& link : list.members) {
    if (link.kind != MemberKind::LINK) continue;
    const std::string& upper = index.names.emplace_back(upper_ascii(link.name));
    split_parts(upper, parts);
    if (parts.empty()) continue;
    size_t node = 0;
    for (std::string_view part : parts) {
      auto [step, made] = index.steps.try_emplace({node, part}, index.at_node.size());
      if (made) index.at_node.emplace_back();
      node = step->second;
    }
    index.at_node[node].add(&link);
    index.by_flat_name[flat_part(upper)].add(&link);
  }
}

// The link member that the member would be written through: one at the member's path or
// above it, or one a flat extraction gives the same name; nullptr for none.
const Member* link_passed_through(const LinkIndex& index, const Member& member, const std::string& upper,
                                  const std::vector<std::string_view>& parts) {
  if (index.by_flat_name.empty()) return nullptr;
  auto same_name = index.by_flat_name.find(flat_part(upper));
  if (same_name != index.by_flat_name.end()) {
    if (const Member* link = same_name->second.other_than(&member)) return link;
  }
  size_t node = 0;
  for (std::string_view part : parts) {
    auto step = index.steps.find({node, part});
    if (step == index.steps.end()) return nullptr;
    node = step->second;
    if (const Member* link = index.at_node[node].other_than(&member)) return link;
  }
  return nullptr;
}

// An archive declaring more members or bytes than the limits is not unpacked; its
// headers may be honest, so it is not called damaged but left unchecked, and the message
// names the setting that would let it through.
std::string too_many_members_text() {
  return "the archive declares more than " + grouped_number(static_cast<uint64_t>(adapter_settings.max_members)) +
         " members, over max_members = " + std::to_string(adapter_settings.max_members) + " in " + SETTINGS_FILE_NAME +
         ": not unpacked";
}

bool over_limits(const MemberList& list) {
  if (static_cast<long long>(list.members.size()) > adapter_settings.max_members) {
    note(too_many_members_text());
    return true;
  }
  uint64_t total = 0;
  for (const Member& member : list.members) {
    total = member.size > UINT64_MAX - total ? UINT64_MAX : total + member.size;  // saturates, never wraps
  }
  if (total <= static_cast<uint64_t>(adapter_settings.max_bytes)) return false;
  note("the members declare " + grouped_number(total) + " bytes, over " + byte_limit_source() + ": not unpacked");
  return true;
}

bool control_byte(char ch) { return static_cast<unsigned char>(ch) < 0x20 || ch == '\x7F'; }

// A file unpacks flat under the last part of its name: an empty one, or one holding a
// control character (NUL included), is no name DOS holds, and unzip writes such a member
// under another name or not at all. Test and unpack refuse it alike.
bool unwritable_name(const Member& member) {
  if (member.kind != MemberKind::FILE) return false;
  std::string_view name = flat_part(member.name);
  if (name.empty()) {
    note("a member has no name: not unpacked");
    return true;
  }
  if (std::none_of(name.begin(), name.end(), control_byte)) return false;
  note("member name " + member.name + " holds a control character: not unpacked");
  return true;
}

bool unsafe_member(const LinkIndex& links, const Member& member, std::string& upper,
                   std::vector<std::string_view>& parts, std::vector<std::string_view>& scratch) {
  upper = member.name;
  for (char& ch : upper) ch = (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 'a' + 'A') : ch;
  split_parts(upper, parts);
  bool leaves = !member.name.empty() && (member.name[0] == '/' || member.name[0] == '\\' || has_drive(member.name));
  for (std::string_view part : parts) {
    if (part.size() > MAX_NAME_PART) {
      note("member name longer than " + std::to_string(MAX_NAME_PART) + " characters: " + member.name.substr(0, 40) + "...");
      return true;
    }
    leaves = leaves || part == "..";
  }
  if (leaves) {
    note("member " + member.name + " would leave the target directory");
    return true;
  }
  if (parts.size() > MAX_MEMBER_PARTS) {
    note("member path of more than " + std::to_string(MAX_MEMBER_PARTS) + " parts: " + member.name.substr(0, 40) + "...");
    return true;
  }
  if (unwritable_name(member)) return true;
  if (member.kind == MemberKind::SPECIAL) {
    note("special member " + member.name + " (a hard link, a link or a device): not unpacked");
    return true;
  }
  long long depth = static_cast<long long>(parts.size()) - 1;  // of the link's own directory
  if (member.kind == MemberKind::LINK && target_climbs_out(depth, member.link_target, scratch)) {
    note("link member " + member.name + " points outside: " + member.link_target);
    return true;
  }
  if (const Member* link = link_passed_through(links, member, upper, parts)) {
    note("member " + member.name + " would be written through the link " + link->name);
    return true;
  }
  return false;
}

bool unsafe_members(const MemberList& list) {
  LinkIndex links;
  index_links(list, links);
  std::string upper;
  std::vector<std::string_view> parts, scratch;
  for (const Member& member : list.members) {
    if (unsafe_member(links, member, upper, parts, scratch)) return true;
  }
  return false;
}

}  // namespace

bool path_leaves(const std::string& stored_path) {
  if (stored_path.empty()) return false;
  if (stored_path[0] == '/' || stored_path[0] == '\\' || has_drive(stored_path)) return true;
  size_t start = 0;
  for (size_t i = 0; i <= stored_path.size(); ++i) {
    if (i < stored_path.size() && stored_path[i] != '/' && stored_path[i] != '\\') continue;
    if (i - start == 2 && stored_path[start] == '.' && stored_path[start + 1] == '.') return true;
    start = i + 1;
  }
  return false;
}

uint64_t declared_file_bytes(const MemberList& list) {
  uint64_t total = 0;
  for (const Member& member : list.members) {
    if (member.kind == MemberKind::FILE) total = member.size > UINT64_MAX - total ? UINT64_MAX : total + member.size;
  }
  return total;
}

std::string flat_name(const std::string& stored_path) {
  size_t cut = stored_path.find_last_of("/\\");
  return cut == std::string::npos ? stored_path : stored_path.substr(cut + 1);
}

// An unsafe member fails the archive before any limit is looked at: it is damage however
// many members the archive declares.
Outcome check_members(const MemberList& list) {
  if (unsafe_members(list)) return Outcome::DAMAGED;
  return over_limits(list) ? Outcome::NOT_CHECKED : Outcome::OK;
}

Outcome read_and_check_members(const std::string& host_path, HeaderReader reader, MemberList& list) {
  ArchiveFile file;
  if (!open_archive_file(host_path, file)) {
    note("cannot open " + host_path);
    return Outcome::CANNOT_OPEN;
  }
  HeaderResult result = reader(file, list, adapter_settings.max_members);
  close_archive_file(file);
  if (result == HeaderResult::TOO_MANY) {
    if (unsafe_members(list)) return Outcome::DAMAGED;  // of the members read before the walk stopped
    note(too_many_members_text());
    return Outcome::NOT_CHECKED;
  }
  if (result == HeaderResult::NOT_READ) {
    note(list.problem + ": the archive could not be checked");
    return Outcome::NOT_CHECKED;
  }
  if (result == HeaderResult::ENCRYPTED) {
    note("encrypted archive: " + list.problem + " cannot be tested without its password");
    return Outcome::DAMAGED;
  }
  if (result == HeaderResult::DAMAGED) {
    note("damaged archive: " + list.problem);
    return Outcome::DAMAGED;
  }
  return check_members(list);
}

}  // namespace adapters
