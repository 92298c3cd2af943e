// The members of a ZOO archive: a header with the offset of the first directory entry,
// then a chain of entries, each naming the next, up to an entry whose link is zero.
#include "adapters/archive/read_zoo_headers.hpp"

namespace adapters {

namespace {

constexpr uint32_t ZOO_TAG = 0xFDC4A7DCu;
constexpr size_t ARCHIVE_HEADER_SIZE = 34;
constexpr size_t ENTRY_SIZE = 51;          // the fixed part of a directory entry
constexpr size_t ENTRY_TYPE2_SIZE = 56;    // with the length of the variable part
constexpr size_t NAME_FIELD = 13;
constexpr size_t MAX_VARIABLE_PART = 1024;

HeaderResult damaged(MemberList& list, const std::string& why) {
  list.problem = why;
  return HeaderResult::DAMAGED;
}

std::string c_string(const std::string& bytes) { return bytes.substr(0, bytes.find('\0')); }

// The long name and the directory of a type 2 entry, when it has them.
void read_long_name(const ArchiveFile& file, uint64_t offset, const std::string& entry, Member& member) {
  size_t variable_size = le16(entry, 51);
  std::string variable;
  if (variable_size < 2 || variable_size > MAX_VARIABLE_PART) return;
  if (!read_bytes(file, offset + ENTRY_TYPE2_SIZE, variable_size, variable)) return;
  size_t name_length = byte_at(variable, 0);
  size_t directory_length = byte_at(variable, 1);
  if (2 + name_length + directory_length > variable.size()) return;
  std::string long_name = c_string(variable.substr(2, name_length));
  std::string directory = c_string(variable.substr(2 + name_length, directory_length));
  if (!long_name.empty()) member.name = long_name;
  if (!directory.empty()) member.name = directory + "/" + member.name;
}

}  // namespace

HeaderResult read_zoo_headers(const ArchiveFile& file, MemberList& list, long long max_entries) {
  std::string header;
  if (!read_bytes(file, 0, ARCHIVE_HEADER_SIZE, header) || le32(header, 20) != ZOO_TAG) {
    return damaged(list, "not a ZOO archive");
  }
  uint64_t offset = le32(header, 24);
  if (static_cast<uint32_t>(offset + le32(header, 28)) != 0) return damaged(list, "bad archive header");
  for (;;) {
    std::string entry;
    if (!read_bytes(file, offset, ENTRY_SIZE, entry) || le32(entry, 0) != ZOO_TAG) {
      return damaged(list, "bad or truncated directory entry");
    }
    uint64_t next = le32(entry, 6);
    if (next == 0) return HeaderResult::OK;
    if (next <= offset) return damaged(list, "directory entries out of order");
    bool deleted = byte_at(entry, 30) != 0;
    if (!deleted) {
      if (static_cast<long long>(list.members.size()) >= max_entries) return HeaderResult::TOO_MANY;
      Member member;
      member.name = c_string(entry.substr(38, NAME_FIELD));
      member.size = le32(entry, 20);
      uint64_t data_end = static_cast<uint64_t>(le32(entry, 10)) + le32(entry, 24);
      if (data_end > file.size) return damaged(list, "truncated member");
      if (byte_at(entry, 4) == 2 && read_bytes(file, offset, ENTRY_TYPE2_SIZE, entry)) {
        read_long_name(file, offset, entry, member);
      }
      list.members.push_back(member);
    }
    offset = next;
  }
}

}  // namespace adapters
