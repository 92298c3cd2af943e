#pragma once
// Testing and unpacking a ZIP archive in the adapter itself, with zlib, when every member
// is stored or deflated: no Debian tool is started. The headers have been read and the
// members checked (read_and_check_members) before any of these is asked.
#include <cstddef>
#include <functional>
#include <string>

#include "adapters/archive/header_reader.hpp"
#include "adapters/archive/zip_member_data.hpp"
#include "adapters/common/outcome.hpp"

namespace adapters {

// True when the adapter reads every member itself: regular files stored or deflated under
// plain ASCII names, and empty directories whose names end in '/', each with a local
// header that agrees with its central entry. Any other member (a link, a device, another
// method, a directory known only by its attribute, a local header naming another member)
// leaves the whole archive to the Debian tool, whose naming and verdicts the adapter's
// own reading could not otherwise match.
bool zip_read_natively(const MemberList& members);

// The outcome of one member's data check, with a message for a failure.
Outcome judge_zip_member(DataCheck check, const Member& member);

// Opens the archive and a reader of its members' data, then hands each regular member in
// turn to visit (with its place in the list) until one gives another outcome than OK, or
// an interrupt comes: CANNOT_OPEN and NO_MEMORY are faults of the host.
using ZipMemberVisit = std::function<Outcome(ZipDataReader& reader, const Member& member, size_t index)>;
Outcome visit_zip_members(const std::string& host_archive, const MemberList& members, const ZipMemberVisit& visit);

// Inflates every regular member, checking its length and CRC-32 against its headers: the
// first that fails decides (Outcome::DAMAGED, or Outcome::CANNOT_OPEN and NO_MEMORY for
// faults of the host).
Outcome test_zip_natively(const std::string& host_archive, const MemberList& members);

// Unpacks flat into target_dir as unzip -j -o would leave it after the safe unpacking's
// checks: the last stored member of each name (whatever its case) under its stored name,
// replacing a file of that name in the target. Every file is written fresh: straight into
// an empty target, else inside a scratch directory of the target, moved out only once every
// member read sound; after a failure nothing of the archive stays in the target.
Outcome unpack_zip_natively(const std::string& host_archive, const std::string& target_dir,
                            const MemberList& members);

}  // namespace adapters
