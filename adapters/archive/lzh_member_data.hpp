#pragma once
// Our own reading of an LZH archive's member data during its test: lhasa's test passes an
// archive whose members it never read (it stops quietly at a header it cannot parse), so
// its pass counts only when every member is shown here to decode whole to its CRC.
#include <string>

#include "adapters/archive/header_reader.hpp"
#include "adapters/common/outcome.hpp"

namespace adapters {

// Members larger than this are not read here (the data is held in memory while decoded).
constexpr uint64_t LZH_LARGEST_MEMBER_READ = 64ull << 20;

// Always Outcome::OK: damage is never judged here. all_read is true when every member is
// a directory or a plain file of -lh0- or -lh5- (at most LZH_LARGEST_MEMBER_READ bytes, no
// other size a tool may write for it) whose data decodes to exactly its declared size and
// CRC; false when any is not, or the archive begins after a self-extractor's program, so
// that another way decides.
Outcome check_lzh_member_data(const std::string& host_archive, const MemberList& members, bool& all_read);
// Whether lhasa's test output names as tested as many members as the archive's plain files:
// one line ending "\t- Tested" each (a name holding a control character never gets this
// far, so no name can add a line). lhasa passes an archive while skipping some members
// (after some directory entries it reads nothing more), which then have not arrived.
bool lhasa_tested_every_member(const std::string& output, const MemberList& members);

}  // namespace adapters
