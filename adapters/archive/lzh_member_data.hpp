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
// Whether the adapter vouches for the archive on its own reading, no lhasa run: it starts
// at its first header, and every member is a plain file of -lh0- or -lh5- (as readable
// as for check_lzh_member_data) or a -lhd- directory whose path ends in a separator, each
// under a header of level 0, 1 or 2 that holds nothing lhasa checks and this reading does
// not (level 2 with its header CRC, only extended headers of names, directories,
// comments, attributes, times, Unix modes and owners, a mode that fits the method). Any
// other archive goes to lhasa's test beside our reading, as before.
bool lzh_read_natively(const MemberList& members);
// For an archive lzh_read_natively took: Outcome::OK when every member decodes whole to
// its declared size and CRC, Outcome::INTERRUPTED, else Outcome::DAMAGED, quietly: the
// reading only ever passes an archive, and one it does not pass is left to lhasa's test
// and the trial unpacking, whose verdict and words stand.
Outcome test_lzh_natively(const std::string& host_archive, const MemberList& members);
// Whether lhasa's test output names as tested as many members as the archive's plain files:
// one line ending "\t- Tested" each (a name holding a control character never gets this
// far, so no name can add a line). lhasa passes an archive while skipping some members
// (after some directory entries it reads nothing more), which then have not arrived.
bool lhasa_tested_every_member(const std::string& output, const MemberList& members);

}  // namespace adapters
