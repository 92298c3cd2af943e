#include "adapters/archive/modern_archive.hpp"

#include <algorithm>
#include <vector>

#include "adapters/archive/counted_output.hpp"
#include "adapters/archive/lsar_members.hpp"
#include "adapters/archive/members.hpp"
#include "adapters/archive/private_tree.hpp"
#include "adapters/archive/safe_extract.hpp"
#include "adapters/common/captured_output.hpp"
#include "adapters/common/dos_files.hpp"
#include "adapters/common/host_tool.hpp"
#include "adapters/common/messages.hpp"
#include "adapters/common/settings.hpp"
#include "adapters/common/tool_result.hpp"
#include "common/content_kind.hpp"

namespace adapters {

namespace {

// 7-Zip: 0 sound, 1 a warning, 2 a fatal error in the archive, 7 a bad command line,
// 8 no memory, 255 stopped.
const ToolCode SEVENZIP_TOOL_CODES[] = {
    {0, 0, Outcome::OK},     {1, 1, Outcome::WARNING},   {2, 2, Outcome::DAMAGED},
    {7, 7, Outcome::FAILED}, {8, 8, Outcome::NO_MEMORY}, {255, 255, Outcome::INTERRUPTED},
};

// bsdtar: 0 sound, 1 an error in the archive.
const ToolCode ONE_ERROR_CODES[] = {{0, 0, Outcome::OK}, {1, 1, Outcome::DAMAGED}};
// GNU tar: 0 sound, 1 or 2 a fault of the archive (or of its compressor's check).
const ToolCode GNU_TAR_CODES[] = {{0, 0, Outcome::OK}, {1, 2, Outcome::DAMAGED}};
// lsar: 0 listed, 1 or 2 the archive could not be read through.
const ToolCode LSAR_CODES[] = {{0, 0, Outcome::OK}, {1, 2, Outcome::DAMAGED}};

enum class Reader { SEVENZIP_ARCHIVE, SEVENZIP_SINGLE, BSDTAR, GNU_TAR };

// Each kind: the format lsar must read it as (and inside it, for a compressed tar),
// whether its names are stored bytes, the tool that tests and unpacks it (measured: 7-Zip
// reads 7z and the compressors fastest; bsdtar alone decodes RAR 5 and RAR 4's methods
// here; GNU tar, through gzip, bzip2 and xz, catches a compressed tar's check sum errors,
// which bsdtar passes), and the name lsar is shown the archive under:
// lsar looks inside a compressed file for a tar only when the name says .tar.gz and the
// like; a single compressed file keeps its own name, which names its member.
struct KindRow {
  ContentKind kind;
  const char* listed_format;
  const char* inner_format;
  bool byte_names;
  Reader reader;
  const char* listed_name;  // nullptr: the archive's own name
  // bsdtar -O stops at a RAR 5 directory entry: the test unpacks into a scratch tree.
  bool test_by_unpacking = false;
};

const KindRow KIND_ROWS[] = {
    {ContentKind::SEVEN_ZIP, "7-Zip", "", false, Reader::SEVENZIP_ARCHIVE, "upload.7z"},
    {ContentKind::RAR4, "RAR", "", false, Reader::BSDTAR, "upload.rar"},
    {ContentKind::RAR5, "RAR 5", "", false, Reader::BSDTAR, "upload.rar", true},
    {ContentKind::TAR, "Tar", "", true, Reader::GNU_TAR, "upload.tar"},
    {ContentKind::GZIP_TAR, "Gzip", "Tar", true, Reader::GNU_TAR, "upload.tar.gz"},
    {ContentKind::BZIP2_TAR, "Bzip2", "Tar", true, Reader::GNU_TAR, "upload.tar.bz2"},
    {ContentKind::XZ_TAR, "XZ", "Tar", true, Reader::GNU_TAR, "upload.tar.xz"},
    {ContentKind::GZIP, "Gzip", "", true, Reader::SEVENZIP_SINGLE, nullptr},
    {ContentKind::BZIP2, "Bzip2", "", true, Reader::SEVENZIP_SINGLE, nullptr},
    {ContentKind::XZ, "XZ", "", true, Reader::SEVENZIP_SINGLE, nullptr},
};

const KindRow* kind_row(ContentKind kind) {
  for (const KindRow& row : KIND_ROWS) {
    if (row.kind == kind) return &row;
  }
  return nullptr;
}

// unar 1.10.1 reads fresh heap memory in some decoders; zeroed, it reads as empty.
const std::vector<std::string> ZEROED_MALLOC = {"GLIBC_TUNABLES=glibc.malloc.perturb=255", "MALLOC_PERTURB_=255"};

ToolCall lsar_list(const std::string& archive) {
  ToolCall call = make_tool_call(adapter_settings.lsar, {"-ja", "-e", "latin1", archive}, host_directory_part(archive));
  call.environment = ZEROED_MALLOC;
  call.shut_in = true;
  return call;
}

// Every member's data in order on standard output, checked as it is decoded.
ToolCall stream_call(Reader reader, const std::string& archive) {
  if (reader == Reader::GNU_TAR) return make_tool_call(adapter_settings.tar, {"-x", "-O", "-f", archive});
  if (reader == Reader::BSDTAR) return make_tool_call(adapter_settings.bsdtar, {"-x", "-O", "-f", archive});
  return make_tool_call(adapter_settings.sevenzip, {"x", "-so", "-bd", "-bsp0", "-y", "--", archive});
}

std::span<const ToolCode> reader_codes(Reader reader) {
  if (reader == Reader::GNU_TAR) return GNU_TAR_CODES;
  if (reader == Reader::BSDTAR) return ONE_ERROR_CODES;
  return SEVENZIP_TOOL_CODES;
}

// 7-Zip unpacks flat with e, overwriting a name written before as the flat unpackers do;
// a single compressed file goes to its listed name; bsdtar and GNU tar keep the paths
// (the walk after them flattens them) and refuse names with ".." themselves too.
ToolCall unpack_call(Reader reader, const std::string& archive, const std::string& dir, const MemberList& list) {
  if (reader == Reader::GNU_TAR) {
    return make_tool_call(adapter_settings.tar,
                          {"-x", "--no-same-owner", "--no-same-permissions", "-f", archive, "-C", dir}, dir);
  }
  if (reader == Reader::BSDTAR) {
    return make_tool_call(adapter_settings.bsdtar, {"-x", "-o", "--no-same-permissions", "-f", archive, "-C", dir},
                          dir);
  }
  if (reader == Reader::SEVENZIP_ARCHIVE) {
    return make_tool_call(adapter_settings.sevenzip,
                          {"e", "-aoa", "-y", "-bd", "-bso0", "-bsp0", "-o" + dir, "--", archive}, dir);
  }
  ToolCall call = make_tool_call(adapter_settings.sevenzip, {"x", "-so", "-bd", "-bsp0", "-y", "--", archive}, dir);
  call.output_file = dir + "/" + flat_name(list.members.empty() ? std::string("data") : list.members[0].name);
  return call;
}

constexpr size_t LISTING_BYTES_PER_ENTRY = 8192;
constexpr size_t LISTING_BYTES_BESIDE = 64 * 1024;

size_t listing_limit() {
  return LISTING_BYTES_BESIDE + LISTING_BYTES_PER_ENTRY * static_cast<size_t>(adapter_settings.max_members + 1);
}

bool mentions_password(const std::string& text) {
  std::string lower = text;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char ch) { return static_cast<char>(ch | 0x20); });
  return lower.find("password") != std::string::npos || lower.find("encrypt") != std::string::npos;
}

const char ENCRYPTED_TEXT[] = "encrypted archive: it cannot be tested without its password";

// lsar's listing of the archive into listed, read as the kind's format.
Outcome list_members(const std::string& archive, const KindRow& row, ListedArchive& listed) {
  CapturedOutput captured;
  if (!open_captured_output(captured)) return Outcome::NO_MEMORY;
  // lsar takes files beside the archive whose names fit a volume set as further volumes of
  // it: it is shown the archive alone, through a link in a fresh directory.
  std::string alone;
  if (!make_scratch_directory("/tmp", alone)) {
    note("cannot make a directory in /tmp");
    return Outcome::WRITE_FAILED;
  }
  std::string link = alone + "/" + (row.listed_name != nullptr ? row.listed_name : host_name_part(archive));
  if (!make_link_to(archive, link)) {
    remove_tree(alone);
    note("cannot make a link in " + alone);
    return Outcome::WRITE_FAILED;
  }
  ToolCall call = lsar_list(link);
  call.output_fd = captured.out;
  call.error_fd = captured.err;
  ToolRun run = run_host_tool(call);
  remove_tree(alone);
  Outcome outcome = tool_outcome(run, LSAR_CODES);
  std::string text, why;
  bool read = read_captured_output(captured, listing_limit(), text);
  // lsar stops its listing with 2 where it needs a password (7z's headers, RAR's names).
  if (run.end == ToolEnd::EXITED && run.code != 0 && mentions_password(last_captured_line(captured))) {
    note(ENCRYPTED_TEXT);
    return Outcome::NOT_CHECKED;
  }
  if (outcome == Outcome::DAMAGED) note("damaged archive: lsar cannot list it");
  if (outcome != Outcome::OK) return outcome;
  if (!read) {
    note("the listing of lsar runs past what " + std::to_string(adapter_settings.max_members) + " members need");
    return Outcome::NOT_CHECKED;
  }
  if (!read_lsar_members(text, row.byte_names, adapter_settings.max_members, listed, why)) {
    note("cannot read the listing of lsar: " + why);
    return Outcome::FAILED;
  }
  if (listed.faulted) {
    note("damaged archive: lsar stops at a fault in it");
    return Outcome::DAMAGED;
  }
  if (listed.format != row.listed_format || listed.inner_format != row.inner_format) {
    note(std::string("damaged archive: its content is ") + content_kind_name(row.kind) +
         " but lsar reads it otherwise");
    return Outcome::DAMAGED;
  }
  return Outcome::OK;
}

// The checks before any tool touches the members: the kind, the listing, the members.
Outcome check_listed(const std::string& archive, const std::string& dos_archive, const KindRow*& row,
                     ListedArchive& listed) {
  if (!is_host_file(archive)) {
    note("archive not found: " + (archive.empty() ? dos_archive : archive));
    return Outcome::NOT_FOUND;
  }
  ContentKind kind = sniff_file_kind(archive);
  row = kind_row(kind);
  if (row == nullptr) {
    note("unknown format: the content is none of 7z, RAR, tar, gzip, bzip2 or xz");
    return Outcome::NOT_CHECKED;
  }
  Outcome outcome = list_members(archive, *row, listed);
  if (outcome != Outcome::OK) return outcome;
  if (listed.encrypted) {
    note(ENCRYPTED_TEXT);
    return Outcome::NOT_CHECKED;
  }
  return check_members(listed.list);
}

const Outcome HOST_FAULTS[] = {Outcome::FAILED, Outcome::WRITE_FAILED, Outcome::CANNOT_CREATE, Outcome::CANNOT_OPEN,
                               Outcome::NO_MEMORY};

Outcome check_made_or_not(Outcome outcome) {
  for (Outcome fault : HOST_FAULTS) {
    if (outcome == fault) return Outcome::NOT_CHECKED;
  }
  return outcome;
}

// The bytes the stream may bring: what the members declare, or the byte limit where a
// format does not declare them (a gzip file's size is only its trailer's word).
// Links count too: the tools write a link's target as its data.
uint64_t stream_limit(const MemberList& list) {
  if (list.whole) {
    uint64_t sum = 0;
    for (const Member& member : list.members) sum = member.size > UINT64_MAX - sum ? UINT64_MAX : sum + member.size;
    return sum;
  }
  return static_cast<uint64_t>(std::max(0LL, adapter_settings.max_bytes));
}

Outcome count_stream(CountedOutput& counted, const MemberList& list) {
  uint64_t limit = stream_limit(list);
  switch (count_output(counted, limit, adapter_settings.time_limit * 1000)) {
    case CountEnd::WITHIN:
      return Outcome::OK;
    case CountEnd::OVER:
      note("the members' data runs past " + grouped_number(limit) +
           (list.whole ? " bytes, what the archive declares" : " bytes, the byte limit"));
      return Outcome::DAMAGED;
    case CountEnd::TIMED_OUT:
      note("the test ran longer than the time limit and was stopped");
      return Outcome::FAILED;
    case CountEnd::INTERRUPTED:
      break;
  }
  return Outcome::INTERRUPTED;
}

// The tool decodes every member to a pipe we count, shut in; more than the limit stops it.
Outcome test_streamed(const std::string& archive, Reader reader, const MemberList& list) {
  CountedOutput counted;
  CapturedOutput captured;
  if (!open_counted_output(counted) || !open_captured_output(captured)) {
    note("cannot make a pipe for the tool's output");
    return Outcome::FAILED;
  }
  ToolCall call = stream_call(reader, archive);
  call.dir = host_directory_part(archive);
  call.shut_in = true;
  call.output_fd = counted.write_fd;
  call.error_fd = captured.err;
  Outcome within = Outcome::OK;
  ToolRun run = run_host_tool(call, {}, [&] {
    within = count_stream(counted, list);
    return within == Outcome::OK;
  });
  if (within != Outcome::OK) return within;
  Outcome outcome = tool_outcome(run, reader_codes(reader));
  std::string said = last_captured_line(captured);
  if (outcome != Outcome::OK && run.end == ToolEnd::EXITED && !said.empty()) {
    note(host_name_part(call.program) + " says: " + said);
  }
  return outcome;
}

// The trial unpacking beside the archive, or in /tmp where that cannot be written.
Outcome test_unpacking(const std::string& archive, Reader reader, const MemberList& list) {
  UnpackCall make_call = [&](const std::string& into) { return unpack_call(reader, archive, into, list); };
  Outcome outcome = trial_unpack(make_call, reader_codes(reader), host_directory_part(archive), list);
  if (outcome == Outcome::WRITE_FAILED) outcome = trial_unpack(make_call, reader_codes(reader), "/tmp", list);
  return outcome;
}

// lsar does not give a 7z link's target (it is the member's data): only the walk after a
// trial unpacking tells whether it points out, as the unpacking would find.
bool has_unknown_link(const MemberList& list) {
  for (const Member& member : list.members) {
    if (member.kind == MemberKind::LINK && member.link_target.empty()) return true;
  }
  return false;
}

}  // namespace

Outcome test_modern_archive(const std::string& dos_archive) {
  std::string archive = absolute_host_path(dos_archive);
  follow_free_space(std::max(free_bytes_at(host_directory_part(archive)), free_bytes_at("/tmp")));
  const KindRow* row = nullptr;
  ListedArchive listed;
  Outcome outcome = check_listed(archive, dos_archive, row, listed);
  if (outcome != Outcome::OK) return check_made_or_not(outcome);
  if (row->test_by_unpacking || has_unknown_link(listed.list))
    return check_made_or_not(test_unpacking(archive, row->reader, listed.list));
  return check_made_or_not(test_streamed(archive, row->reader, listed.list));
}

Outcome extract_modern_archive(const std::string& dos_archive, const std::string& dos_target) {
  std::string archive = absolute_host_path(dos_archive);
  std::string target = absolute_host_path(dos_target);
  follow_free_space(free_bytes_at(target));
  const KindRow* row = nullptr;
  ListedArchive listed;
  Outcome outcome = check_listed(archive, dos_archive, row, listed);
  if (outcome != Outcome::OK) return check_made_or_not(outcome);
  if (!is_host_directory(target)) {
    note("target directory not found: " + (target.empty() ? dos_target : target));
    return Outcome::NOT_CHECKED;
  }
  Reader reader = row->reader;
  UnpackCall make_call = [&](const std::string& into) { return unpack_call(reader, archive, into, listed.list); };
  return check_made_or_not(unpack_safely(make_call, reader_codes(reader), target, listed.list));
}

}  // namespace adapters
