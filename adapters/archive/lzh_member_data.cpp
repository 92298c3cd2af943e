#include "adapters/archive/lzh_member_data.hpp"

#include <algorithm>

#include "adapters/archive/archive_file.hpp"
#include "adapters/archive/crc.hpp"
#include "adapters/archive/lh5_decode.hpp"
#include "adapters/common/host_tool.hpp"

namespace adapters {

namespace {

constexpr uint16_t LH0 = 0;
const std::string TESTED_LINE_END = "\t- Tested";
constexpr uint16_t LH5 = 5;

// A member this reading may vouch for: a link, a special entry or a Mac member (which a
// tool may write as one fork) is left to the unpacking.
bool readable_here(const Member& member) {
  if (member.kind == MemberKind::DIRECTORY) return true;
  if (member.kind != MemberKind::FILE || member.has_other_size || !member.packed.known) return false;
  uint16_t method = member.packed.method;
  return (method == LH0 || method == LH5) && member.size <= LZH_LARGEST_MEMBER_READ &&
         member.packed.size <= LZH_LARGEST_MEMBER_READ;
}

// A stored member must hold exactly its bytes; a packed one must decode to them.
bool decodes_whole(const ArchiveFile& file, const Member& member) {
  std::string packed, original, problem;
  if (!read_bytes(file, member.packed.offset, static_cast<size_t>(member.packed.size), packed)) return false;
  if (member.packed.method == LH0) {
    if (packed.size() != member.size) return false;
    original.swap(packed);
  } else if (!lh5_decode(packed, member.size, original, problem) || original.size() != member.size) {
    return false;
  }
  return crc16_arc(reinterpret_cast<const uint8_t*>(original.data()), original.size()) == member.packed.crc;
}

bool sound_here(const ArchiveFile& file, const Member& member) {
  return member.kind == MemberKind::DIRECTORY || decodes_whole(file, member);
}

// Whether every member decodes whole to its CRC; false too when the file cannot be opened.
bool every_member_sound(const std::string& host_archive, const MemberList& members) {
  ArchiveFile file;
  if (!open_archive_file(host_archive, file)) return false;
  bool sound = true;
  for (size_t i = 0; i < members.members.size() && sound && !interrupted(); ++i) {
    sound = sound_here(file, members.members[i]);
  }
  close_archive_file(file);
  return sound && !interrupted();
}

// lhasa reads nothing more after a directory entry whose path does not end in a
// separator (an empty one included), so only those that do are vouched for here.
bool vouched_for_here(const Member& member) {
  if (!readable_here(member) || !member.packed.header_understood) return false;
  if (member.kind == MemberKind::FILE) return true;
  return !member.name.empty() && (member.name.back() == '/' || member.name.back() == '\\');
}

size_t tested_lines(const std::string& output) {
  size_t count = 0;
  size_t start = 0;
  while (start < output.size()) {
    size_t end = output.find('\n', start);
    if (end == std::string::npos) end = output.size();
    size_t last = output.find_last_not_of(' ', end == start ? start : end - 1);
    if (last != std::string::npos && last >= start && last + 1 >= TESTED_LINE_END.size() &&
        output.compare(last + 1 - TESTED_LINE_END.size(), TESTED_LINE_END.size(), TESTED_LINE_END) == 0) {
      ++count;
    }
    start = end + 1;
  }
  return count;
}

}  // namespace

Outcome check_lzh_member_data(const std::string& host_archive, const MemberList& members, bool& all_read) {
  all_read = false;
  if (members.start != 0) return Outcome::OK;
  for (const Member& member : members.members) {
    if (!readable_here(member)) return Outcome::OK;
  }
  all_read = every_member_sound(host_archive, members);
  return Outcome::OK;
}

bool lzh_read_natively(const MemberList& members) {
  return members.start == 0 && !members.members.empty() &&
         std::all_of(members.members.begin(), members.members.end(), vouched_for_here);
}

Outcome test_lzh_natively(const std::string& host_archive, const MemberList& members) {
  if (every_member_sound(host_archive, members)) return Outcome::OK;
  return interrupted() ? Outcome::INTERRUPTED : Outcome::DAMAGED;
}

}  // namespace adapters

namespace adapters {

bool lhasa_tested_every_member(const std::string& output, const MemberList& members) {
  size_t files = 0;
  for (const Member& member : members.members) files += member.kind == MemberKind::FILE ? 1 : 0;
  return tested_lines(output) == files;
}

}  // namespace adapters
