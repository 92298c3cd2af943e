// The members of a ZOO archive: a header with the offset of the first directory entry,
// then a chain of entries, each naming the next, up to an entry whose link is zero.
// Names are read as unar's lsar reads them, since it is the tool that unpacks them: the
// short name up to its NUL within 12 bytes, a long name and a directory as long as their
// lengths say less one closing NUL, and deleted entries as members (unar unpacks them).
#include "adapters/archive/read_zoo_headers.hpp"

namespace adapters {

namespace {

constexpr uint32_t ZOO_TAG = 0xFDC4A7DCu;
constexpr size_t ARCHIVE_HEADER_SIZE = 34;
constexpr size_t ENTRY_SIZE = 51;          // the fixed part of a directory entry
constexpr size_t ENTRY_TYPE2_SIZE = 56;    // with the length of the variable part
constexpr size_t SHORT_NAME_AT = 38;
constexpr size_t SHORT_NAME_LENGTH = 12;   // the field's 13th byte is its closing NUL
constexpr size_t NAME_LENGTHS = 2;         // the long name's and the directory's lengths

HeaderResult damaged(MemberList& list, const std::string& why) {
  list.problem = why;
  return HeaderResult::DAMAGED;
}

std::string c_string(const std::string& bytes) { return bytes.substr(0, bytes.find('\0')); }

// A long name or directory field: its bytes less one closing NUL; false when a NUL is
// left inside, which no file name can hold.
bool name_field(const std::string& field, std::string& name) {
  name = field;
  if (!name.empty() && name.back() == '\0') name.pop_back();
  return name.find('\0') == std::string::npos;
}

// The long name and the directory of a type 2 entry, when its variable part holds them.
bool read_long_name(const ArchiveFile& file, uint64_t offset, const std::string& entry, Member& member,
                    std::string& problem) {
  size_t variable_size = le16(entry, 51);
  std::string lengths;
  if (variable_size < NAME_LENGTHS) return true;
  if (!read_bytes(file, offset + ENTRY_TYPE2_SIZE, NAME_LENGTHS, lengths)) return true;
  size_t name_length = byte_at(lengths, 0);
  size_t directory_length = byte_at(lengths, 1);
  if (NAME_LENGTHS + name_length + directory_length > variable_size) return true;
  std::string names, long_name, directory;
  if (!read_bytes(file, offset + ENTRY_TYPE2_SIZE + NAME_LENGTHS, name_length + directory_length, names)) {
    problem = "truncated long name";
    return false;
  }
  if (!name_field(names.substr(0, name_length), long_name) || !name_field(names.substr(name_length), directory) ||
      (name_length > 0 && long_name.empty())) {
    problem = "a long name or directory holding a NUL byte";
    return false;
  }
  if (name_length > 0) member.name = long_name;
  if (!directory.empty()) member.name = directory + "/" + member.name;
  return true;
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
    if (static_cast<long long>(list.members.size()) >= max_entries) return HeaderResult::TOO_MANY;
    Member member;
    member.name = c_string(entry.substr(SHORT_NAME_AT, SHORT_NAME_LENGTH));
    member.size = le32(entry, 20);
    uint64_t data_end = static_cast<uint64_t>(le32(entry, 10)) + le32(entry, 24);
    if (data_end > file.size) return damaged(list, "truncated member");
    std::string problem;
    if (byte_at(entry, 4) == 2 && read_bytes(file, offset, ENTRY_TYPE2_SIZE, entry) &&
        !read_long_name(file, offset, entry, member, problem)) {
      return damaged(list, problem);
    }
    list.members.push_back(member);
    offset = next;
  }
}

}  // namespace adapters
