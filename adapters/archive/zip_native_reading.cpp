#include "adapters/archive/zip_native_reading.hpp"

#include <algorithm>

#include "adapters/archive/archive_file.hpp"
#include "adapters/archive/members.hpp"
#include "adapters/common/host_tool.hpp"
#include "adapters/common/messages.hpp"

namespace adapters {

namespace {

bool plain_ascii(const std::string& name) {
  return std::all_of(name.begin(), name.end(), [](char ch) { return static_cast<unsigned char>(ch) < 0x80; });
}

// unzip turns code-page characters into the host's and treats "." and ".." as no names:
// only names it writes as they are stored are written here.
bool written_as_stored(const std::string& flat) { return plain_ascii(flat) && flat != "." && flat != ".."; }

bool member_read_natively(const Member& member) {
  switch (member.kind) {
    case MemberKind::FILE:
      return member.packed.known && member.packed.local_agrees && zip_method_read_here(member.packed.method) &&
             written_as_stored(flat_name(member.name));
    case MemberKind::DIRECTORY:
      return !member.name.empty() && member.name.back() == '/' && member.size == 0 && member.packed.known &&
             member.packed.local_agrees && member.packed.size == 0;
    default: return false;
  }
}

struct CheckVerdict {
  DataCheck check;
  Outcome outcome;
  const char* says;  // after "member NAME: ", '#' standing for the declared size
};

const CheckVerdict CHECK_VERDICTS[] = {
    {DataCheck::SOUND, Outcome::OK, ""},
    {DataCheck::LONGER, Outcome::DAMAGED, "its data inflates past the # bytes its headers declare"},
    {DataCheck::SHORTER, Outcome::DAMAGED, "its data ends before the # bytes its headers declare"},
    {DataCheck::BAD_CRC, Outcome::DAMAGED, "its data does not match its CRC-32"},
    {DataCheck::RUNS_ON, Outcome::DAMAGED, "its data does not match its declared compressed size"},
    {DataCheck::BAD_DATA, Outcome::DAMAGED, "its packed data is not a sound stream of its method"},
    {DataCheck::UNREADABLE, Outcome::CANNOT_OPEN, "its data cannot be read"},
    {DataCheck::NOT_WRITTEN, Outcome::WRITE_FAILED, "its file cannot be written (the disk is full or failing)"},
    {DataCheck::NOT_READ_HERE, Outcome::FAILED, "its method is not read here"},
};

std::string told(const char* says, const Member& member) {
  std::string text = says;
  size_t mark = text.find('#');
  return mark == std::string::npos ? text : text.replace(mark, 1, std::to_string(member.size));
}

}  // namespace

// An archive of no members is unzip's to warn about, as it always did.
bool zip_read_natively(const MemberList& members) {
  return !members.members.empty() && std::all_of(members.members.begin(), members.members.end(), member_read_natively);
}

Outcome judge_zip_member(DataCheck check, const Member& member) {
  for (const CheckVerdict& row : CHECK_VERDICTS) {
    if (row.check != check) continue;
    if (row.outcome == Outcome::DAMAGED) note("damaged archive: member " + member.name + ": " + told(row.says, member));
    if (row.outcome != Outcome::DAMAGED && row.outcome != Outcome::OK) note("member " + member.name + ": " + row.says);
    return row.outcome;
  }
  return Outcome::FAILED;
}

Outcome visit_zip_members(const std::string& host_archive, const MemberList& members, const ZipMemberVisit& visit) {
  ArchiveFile file;
  if (!open_archive_file(host_archive, file)) {
    note("cannot open " + host_archive);
    return Outcome::CANNOT_OPEN;
  }
  ZipDataReader reader;
  Outcome outcome = Outcome::OK;
  if (!open_zip_data_reader(file, reader)) {
    note("no memory to inflate the members");
    outcome = Outcome::NO_MEMORY;
  }
  for (size_t i = 0; outcome == Outcome::OK && i < members.members.size(); ++i) {
    const Member& member = members.members[i];
    if (member.kind != MemberKind::FILE) continue;
    outcome = interrupted() ? Outcome::INTERRUPTED : visit(reader, member, i);
  }
  close_archive_file(file);
  return outcome;
}

Outcome test_zip_natively(const std::string& host_archive, const MemberList& members) {
  return visit_zip_members(host_archive, members, [](ZipDataReader& reader, const Member& member, size_t) {
    return judge_zip_member(check_zip_member_data(reader, member), member);
  });
}

}  // namespace adapters
