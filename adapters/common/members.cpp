#include "adapters/common/members.hpp"

#include "adapters/common/messages.hpp"
#include "adapters/common/settings.hpp"
#include "platform/dos_path.hpp"

namespace {

constexpr size_t MAX_NAME_PART = 255;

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

// True when the member's path is the link's path or goes on below it, or when a flat
// extraction gives both the same name: either way the member would be written through it.
bool passes_through(const Member& member, const Member& link) {
  if (&member == &link) return false;
  std::vector<std::string> member_parts = path_parts(member.name);
  std::vector<std::string> link_parts = path_parts(link.name);
  if (link_parts.empty()) return false;
  if (upper_ascii(flat_name(member.name)) == upper_ascii(flat_name(link.name))) return true;
  if (member_parts.size() < link_parts.size()) return false;
  for (size_t i = 0; i < link_parts.size(); ++i) {
    if (member_parts[i] != link_parts[i]) return false;
  }
  return true;
}

bool over_limits(const MemberList& list) {
  if (static_cast<long long>(list.members.size()) > adapter_settings.max_members) {
    note("more than " + std::to_string(adapter_settings.max_members) + " members: not unpacked");
    return true;
  }
  uint64_t total = 0;
  for (const Member& member : list.members) {
    total += member.size;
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

bool unsafe_member(const MemberList& list, const Member& member) {
  if (has_overlong_part(member.name)) {
    note("member name longer than " + std::to_string(MAX_NAME_PART) + " characters: " + member.name.substr(0, 40) + "...");
    return true;
  }
  if (path_leaves(member.name)) {
    note("member " + member.name + " would leave the target directory");
    return true;
  }
  if (member.kind == MEMBER_LINK && link_leaves(member.name, member.link_target)) {
    note("link member " + member.name + " points outside: " + member.link_target);
    return true;
  }
  for (const Member& link : list.members) {
    if (link.kind == MEMBER_LINK && passes_through(member, link)) {
      note("member " + member.name + " would be written through the link " + link.name);
      return true;
    }
  }
  return false;
}

}  // namespace

bool path_leaves(const std::string& stored_path) {
  if (stored_path.empty()) return false;
  if (stored_path[0] == '/' || stored_path[0] == '\\' || has_drive(stored_path)) return true;
  for (const std::string& part : path_parts(stored_path)) {
    if (part == "..") return true;
  }
  return false;
}

bool link_leaves(const std::string& link_path, const std::string& target) {
  if (target.empty()) return false;
  if (target[0] == '/' || target[0] == '\\' || has_drive(target)) return true;
  std::vector<std::string> parts = path_parts(link_path);
  if (!parts.empty()) parts.pop_back();  // the link's own name
  for (const std::string& part : path_parts(target)) {
    if (part != "..") {
      parts.push_back(part);
    } else if (parts.empty()) {
      return true;
    } else {
      parts.pop_back();
    }
  }
  return false;
}

std::string flat_name(const std::string& stored_path) {
  size_t cut = stored_path.find_last_of("/\\");
  return cut == std::string::npos ? stored_path : stored_path.substr(cut + 1);
}

Outcome check_members(const MemberList& list) {
  if (over_limits(list)) return OUTCOME_DAMAGED;
  for (const Member& member : list.members) {
    if (unsafe_member(list, member)) return OUTCOME_DAMAGED;
  }
  return OUTCOME_OK;
}

Outcome scan_and_check(const std::string& host_path, ArchiveScanner scanner, MemberList& list) {
  ArchiveFile file;
  if (!open_archive_file(host_path, file)) {
    note("cannot open " + host_path);
    return OUTCOME_CANNOT_OPEN;
  }
  ScanResult result = scanner(file, list, adapter_settings.max_members);
  close_archive_file(file);
  if (result == SCAN_TOO_MANY) {
    note("more than " + std::to_string(adapter_settings.max_members) + " members: not unpacked");
    return OUTCOME_DAMAGED;
  }
  if (result == SCAN_ENCRYPTED) {
    note("encrypted archive: " + list.problem + " cannot be tested without its password");
    return OUTCOME_DAMAGED;
  }
  if (result == SCAN_DAMAGED) {
    note("damaged archive: " + list.problem);
    return OUTCOME_DAMAGED;
  }
  return check_members(list);
}
