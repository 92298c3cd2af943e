#include "adapters/archive/member_arrival.hpp"

#include <algorithm>
#include <unordered_map>

#include "adapters/common/messages.hpp"
#include "platform/dos_path.hpp"

namespace {

// One flat name of the archive: the sizes its regular members declare, and whether a
// directory member has it.
struct FlatName {
  std::vector<uint64_t> sizes;
  bool directory = false;
  bool arrived = false;
  std::string stored;  // for the message
};

using NameTable = std::unordered_map<std::string, FlatName>;

NameTable expected_names(const MemberList& expected) {
  NameTable table;
  for (const Member& member : expected.members) {
    if (member.kind != MEMBER_FILE && member.kind != MEMBER_DIRECTORY) continue;
    std::string name = flat_name(member.name);
    if (member.kind == MEMBER_DIRECTORY && name.empty()) continue;
    FlatName& row = table[upper_ascii(name)];
    row.stored = member.name;
    if (member.kind == MEMBER_DIRECTORY) row.directory = true;
    if (member.kind == MEMBER_FILE) row.sizes.push_back(member.size);
  }
  return table;
}

bool made_for_directory(const TreeEntry& entry, const NameTable& table) {
  if (entry.kind != ENTRY_FILE || entry.size != 0) return false;
  auto row = table.find(upper_ascii(flat_name(entry.path)));
  return row != table.end() && row->second.directory && row->second.sizes.empty();
}

void mark_arrival(const TreeEntry& entry, NameTable& table) {
  auto row = table.find(upper_ascii(flat_name(entry.path)));
  if (row == table.end()) return;
  const std::vector<uint64_t>& sizes = row->second.sizes;
  if (std::find(sizes.begin(), sizes.end(), static_cast<uint64_t>(entry.size)) != sizes.end()) {
    row->second.arrived = true;
  }
}

}  // namespace

bool settle_arrivals(const MemberList& expected, std::vector<TreeEntry>& entries) {
  NameTable table = expected_names(expected);
  std::erase_if(entries, [&](const TreeEntry& entry) { return made_for_directory(entry, table); });
  for (const TreeEntry& entry : entries) {
    if (entry.kind == ENTRY_FILE) mark_arrival(entry, table);
  }
  for (const auto& [name, row] : table) {
    if (!row.sizes.empty() && !row.arrived) {
      note("member " + row.stored + " was not unpacked whole: the archive is damaged");
      return false;
    }
  }
  return true;
}
