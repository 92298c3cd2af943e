#include "adapters/archive/member_arrival.hpp"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "adapters/archive/members.hpp"
#include "adapters/common/messages.hpp"
#include "platform/ascii_case.hpp"

namespace adapters {

namespace {

// One flat name of the archive: the sizes its regular members declare, and whether a
// directory member has it.
struct FlatName {
  std::vector<uint64_t> sizes;
  bool directory = false;
  bool arrived = false;
  const std::string* stored = nullptr;  // a member's name, for the message
};

using NameTable = std::unordered_map<std::string, FlatName>;

NameTable expected_names(const MemberList& expected) {
  NameTable table;
  table.reserve(expected.members.size());
  for (const Member& member : expected.members) {
    if (member.kind != MemberKind::FILE && member.kind != MemberKind::DIRECTORY) continue;
    std::string name = flat_name(member.name);
    if (member.kind == MemberKind::DIRECTORY && name.empty()) continue;
    FlatName& row = table[upper_ascii(name)];
    row.stored = &member.name;
    if (member.kind == MemberKind::DIRECTORY) row.directory = true;
    if (member.kind == MemberKind::FILE) row.sizes.push_back(member.size);
    if (member.kind == MemberKind::FILE && member.has_other_size) row.sizes.push_back(member.other_size);
  }
  return table;
}

bool made_for_directory(const TreeEntry& entry, const NameTable& table) {
  if (entry.kind != TreeEntryKind::FILE || entry.size != 0) return false;
  auto row = table.find(upper_ascii(flat_name(entry.path)));
  return row != table.end() && row->second.directory && row->second.sizes.empty();
}

// True when the file arrived under a name of the archive with one of its sizes.
bool mark_arrival(const TreeEntry& entry, NameTable& table) {
  auto row = table.find(upper_ascii(flat_name(entry.path)));
  if (row == table.end()) return false;
  const std::vector<uint64_t>& sizes = row->second.sizes;
  if (std::find(sizes.begin(), sizes.end(), static_cast<uint64_t>(entry.size)) == sizes.end()) return false;
  row->second.arrived = true;
  return true;
}

bool plain_ascii(const std::string& name) {
  return std::all_of(name.begin(), name.end(), [](char ch) { return static_cast<unsigned char>(ch) < 0x80; });
}

// unzip turns a DOS name's code-page characters into the host's: a member of such a name
// may arrive under another name, so it counts as arrived when a file no other member
// claimed has its size.
void match_renamed(NameTable& table, std::unordered_multiset<long long>& unclaimed_sizes) {
  for (auto& [name, row] : table) {
    if (row.arrived || row.sizes.empty() || plain_ascii(name)) continue;
    for (uint64_t size : row.sizes) {
      auto file = unclaimed_sizes.find(static_cast<long long>(size));
      if (file == unclaimed_sizes.end()) continue;
      unclaimed_sizes.erase(file);
      row.arrived = true;
      break;
    }
  }
}

bool stopped_short = false;

// Whether the tool wrote some members whole and none of the rest at all: it stopped before
// a member, and no file of the missing members' names is there.
bool only_whole_or_absent(const NameTable& table, const std::unordered_set<std::string>& written) {
  bool any_arrived = false;
  for (const auto& [name, row] : table) {
    if (row.sizes.empty()) continue;
    if (!row.arrived && written.contains(name)) return false;
    any_arrived = any_arrived || row.arrived;
  }
  return any_arrived;
}

}  // namespace

bool arrivals_stopped_short() { return stopped_short; }

bool settle_arrivals(const MemberList& expected, std::vector<TreeEntry>& entries) {
  stopped_short = false;
  NameTable table = expected_names(expected);
  std::erase_if(entries, [&](const TreeEntry& entry) { return made_for_directory(entry, table); });
  std::unordered_multiset<long long> unclaimed_sizes;
  std::unordered_set<std::string> written;
  for (const TreeEntry& entry : entries) {
    if (entry.kind != TreeEntryKind::FILE) continue;
    written.insert(upper_ascii(flat_name(entry.path)));
    if (!mark_arrival(entry, table)) unclaimed_sizes.insert(entry.size);
  }
  match_renamed(table, unclaimed_sizes);
  for (const auto& [name, row] : table) {
    if (!row.sizes.empty() && !row.arrived) {
      stopped_short = only_whole_or_absent(table, written);
      note("member " + *row.stored + (stopped_short ? " was not unpacked: the tool stopped before it"
                                                    : " was not unpacked whole"));
      return false;
    }
  }
  return true;
}

}  // namespace adapters
