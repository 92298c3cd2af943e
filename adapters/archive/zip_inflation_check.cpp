#include "adapters/archive/zip_inflation_check.hpp"

#include "adapters/archive/archive_file.hpp"
#include "adapters/archive/zip_member_data.hpp"
#include "adapters/common/messages.hpp"

namespace adapters {

namespace {

Outcome first_longer_member(ZipDataReader& reader, const MemberList& members, bool& all_read) {
  for (const Member& member : members.members) {
    DataCheck check = check_zip_member_data(reader, member);
    if (check == DataCheck::NOT_READ_HERE) all_read = false;
    if (check == DataCheck::LONGER) {
      note("member " + member.name + ": its data inflates past the " + std::to_string(member.size) +
           " bytes its headers declare");
      return Outcome::DAMAGED;
    }
    // A member's data may be followed by bytes no member claims: a stream that goes on
    // into them does not end where its headers say.
    if (check == DataCheck::RUNS_ON) {
      note("damaged archive: member " + member.name + ": its data does not match its declared compressed size");
      return Outcome::DAMAGED;
    }
    if (check == DataCheck::UNREADABLE) {
      note("cannot read the data of member " + member.name);
      return Outcome::CANNOT_OPEN;
    }
  }
  return Outcome::OK;
}

}  // namespace

// The headers were read from the same file a moment ago: failing to open it or to ready
// zlib now is a fault of the host, and the archive counts as not checked.
Outcome check_zip_inflation(const std::string& host_archive, const MemberList& members, bool& all_read) {
  all_read = true;
  ArchiveFile file;
  if (!open_archive_file(host_archive, file)) {
    note("cannot open " + host_archive);
    return Outcome::CANNOT_OPEN;
  }
  ZipDataReader reader;
  Outcome outcome = Outcome::NO_MEMORY;
  if (open_zip_data_reader(file, reader)) {
    outcome = first_longer_member(reader, members, all_read);
  } else {
    note("no memory to inflate the members");
  }
  close_archive_file(file);
  return outcome;
}

}  // namespace adapters
