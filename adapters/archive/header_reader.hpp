#pragma once
// The members an archive declares, as its header reader finds them: what every format's
// reader (read_zip_headers.hpp, read_arj_headers.hpp, ...) fills in before any tool sees
// the archive.
#include <cstdint>
#include <string>
#include <vector>

#include "adapters/archive/archive_file.hpp"

namespace adapters {

// LINK: a symbolic link the tool makes inside the target, dropped after unpacking.
// SPECIAL: a member the tool would make as a hard link, a link to a path of its choosing
// or a device; the archive fails. OTHER: an entry no tool unpacks as a file (a comment record).
enum class MemberKind { FILE, DIRECTORY, LINK, SPECIAL, OTHER };

// Where a member's packed data lies and how it is packed, as its headers say; filled by
// the readers of formats whose data the adapters read themselves (ZIP).
struct PackedData {
  bool known = false;   // the fields below were filled
  uint64_t offset = 0;  // the first byte of the packed data in the archive
  uint64_t size = 0;    // the packed size
  uint16_t method = 0;  // the format's own method number
  uint32_t crc = 0;     // the check sum of the original data, as stored
  // The local header names the member as its central entry does, with its method, and
  // its extra field's blocks fit it.
  bool local_agrees = false;
  // LZH: the header holds nothing the adapter's own reading leaves unchecked (a level,
  // method, mode and extended headers it reads, a header CRC it verified where one is due).
  bool header_understood = false;
};

struct Member {
  std::string name;         // the stored path, '/' or '\' between its parts
  MemberKind kind = MemberKind::FILE;
  uint64_t size = 0;        // the original size the header declares
  std::string link_target;  // for a link, when the archive holds it readably
  PackedData packed;
  // A size the tool may write for the member in place of size (lhasa writes one fork of
  // a Mac member without its MacBinary header).
  bool has_other_size = false;
  uint64_t other_size = 0;
  // The modification time the headers give, in seconds since 1970 (UTC), for readers that
  // write the member themselves; modified_known is false when they give none.
  bool modified_known = false;
  int64_t modified = 0;
};

enum class HeaderResult {
  OK,
  DAMAGED,    // not this format, a bad header, or truncated
  TOO_MANY,   // more entries than the limit (the walk stopped there)
  ENCRYPTED,  // a member is encrypted (its name in problem): it cannot be tested
  NOT_READ,   // a form of the format the reader does not read (in problem): not judged
};

struct MemberList {
  std::vector<Member> members;
  std::string problem;  // why reading the headers failed, for the message
  uint64_t start = 0;   // where the archive proper starts (after a self-extractor's program)
  bool whole = false;   // every regular member must be unpacked whole (set by the reader of its format)
};

// Reads the members of an archive of one format; stops after max_entries + 1 entries.
using HeaderReader = HeaderResult (*)(const ArchiveFile& file, MemberList& list, long long max_entries);

}  // namespace adapters
