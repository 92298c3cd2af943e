// The members of an ARC archive (and of a PAK archive, which keeps ARC's layout): a chain
// of headers, each a 0x1A mark, a method and a 13-byte name, up to the end mark.
#include "adapters/archive/read_arc_headers.hpp"

namespace adapters {

namespace {

constexpr size_t HEADER_SIZE = 29;
constexpr size_t OLD_HEADER_SIZE = 25;  // method 1 has no original size
constexpr size_t NAME_FIELD = 13;
constexpr uint8_t MARK = 0x1A;
constexpr uint8_t METHOD_END = 0;
constexpr uint8_t METHOD_OLD = 1;
constexpr uint8_t LAST_FILE_METHOD = 19;  // above: ARC 6 comments, subdirectories
constexpr uint8_t LAST_ARC_METHOD = 9;    // nomarch decodes 1 to 9
constexpr uint8_t PAK_CRUSHED = 10;
constexpr uint8_t PAK_DISTILLED = 11;

HeaderResult damaged(MemberList& list, const std::string& why) {
  list.problem = why;
  return HeaderResult::DAMAGED;
}

// PAK's crushing and distilling have no reader here that could be checked against a
// real archive (unar lists them only behind a first member of ARC's methods).
std::string undecoded_method(uint8_t method) {
  if (method == PAK_CRUSHED) return "PAK's crushing (method 10)";
  if (method == PAK_DISTILLED) return "PAK's distilling (method 11)";
  return "method " + std::to_string(method);
}

}  // namespace

HeaderResult read_arc_headers(const ArchiveFile& file, MemberList& list, long long max_entries) {
  uint64_t offset = 0;
  for (;;) {
    std::string lead;
    if (!read_bytes(file, offset, 2, lead) || byte_at(lead, 0) != MARK) {
      return damaged(list, offset == 0 ? "not an ARC archive" : "bad or truncated header");
    }
    uint8_t method = byte_at(lead, 1);
    if (method == METHOD_END) return HeaderResult::OK;
    size_t header_size = method == METHOD_OLD ? OLD_HEADER_SIZE : HEADER_SIZE;
    std::string header;
    if (!read_bytes(file, offset, header_size, header)) return damaged(list, "truncated header");
    std::string name = header.substr(2, NAME_FIELD);
    size_t end = name.find('\0');
    if (end == std::string::npos) return damaged(list, "member name not ended");
    if (static_cast<long long>(list.members.size()) >= max_entries) return HeaderResult::TOO_MANY;
    uint32_t stored_size = le32(header, 15);
    Member member;
    member.name = name.substr(0, end);
    member.size = method == METHOD_OLD ? stored_size : le32(header, 25);
    member.kind = method <= LAST_FILE_METHOD ? MemberKind::FILE : MemberKind::OTHER;
    if (method > LAST_ARC_METHOD && method <= LAST_FILE_METHOD) {
      return damaged(list, "member " + member.name + " uses " + undecoded_method(method) + ", which cannot be decoded here");
    }
    list.members.push_back(member);
    offset += header_size + stored_size;
    if (offset > file.size) return damaged(list, "truncated member");
  }
}

}  // namespace adapters
