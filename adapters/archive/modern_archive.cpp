#include "adapters/archive/modern_archive.hpp"

#include <algorithm>
#include <system_error>
#include <thread>
#include <vector>

#include "adapters/archive/counted_output.hpp"
#include "adapters/archive/lsar_members.hpp"
#include "adapters/archive/members.hpp"
#include "adapters/archive/private_tree.hpp"
#include "adapters/archive/read_tar_headers.hpp"
#include "adapters/archive/safe_extract.hpp"
#include "adapters/archive/sevenzip_members.hpp"
#include "adapters/common/captured_output.hpp"
#include "adapters/common/dos_files.hpp"
#include "adapters/common/host_tool.hpp"
#include "adapters/common/messages.hpp"
#include "adapters/common/settings.hpp"
#include "adapters/common/tool_result.hpp"
#include "common/content_kind.hpp"
#include "platform/ascii_case.hpp"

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
// 7-Zip listing: a warning (1) is left to the test, whose tool reports it too; the errors
// it meets in the archive are read from the listing itself.
const ToolCode SEVENZIP_LIST_CODES[] = {
    {0, 1, Outcome::OK}, {2, 2, Outcome::DAMAGED}, {7, 7, Outcome::FAILED},
    {8, 8, Outcome::NO_MEMORY}, {255, 255, Outcome::INTERRUPTED},
};

enum class Reader { SEVENZIP_ARCHIVE, SEVENZIP_SINGLE, BSDTAR, GNU_TAR };
// 7-Zip lists 7z and RAR (names, kinds, link targets, sizes, encryption) in a fifth of
// lsar's start time; lsar stays for the compressors and for the tar our own reader leaves
// to it, whose names are stored bytes that 7-Zip's listing cannot give back exactly.
enum class Lister { SEVENZIP, LSAR };

// Each kind: its lister, the format that must read it as (and inside it, for a compressed
// tar), whether its names are stored bytes, the tool that tests and unpacks it (measured: 7-Zip
// reads 7z and the compressors fastest; bsdtar alone decodes RAR 5 and RAR 4's methods
// here; GNU tar, through gzip, bzip2 and xz, catches a compressed tar's check sum errors,
// which bsdtar passes), and the name the lister is shown the archive under:
// lsar looks inside a compressed file for a tar only when the name says .tar.gz and the
// like; a single compressed file keeps its own name, which names its member.
struct KindRow {
  ContentKind kind;
  Lister lister;
  const char* listed_format;
  const char* inner_format;
  bool byte_names;
  Reader reader;
  const char* listed_name;  // nullptr: the archive's own name (7-Zip is shown it so too)
  TarPacking tar = TarPacking::NOT_TAR;  // a tar our own reader lists first
  // bsdtar -O stops at a RAR 5 directory entry: an archive holding one is tested by
  // unpacking into a scratch tree.
  bool directory_stops_stream = false;
};

const KindRow KIND_ROWS[] = {
    {ContentKind::SEVEN_ZIP, Lister::SEVENZIP, "7z", "", false, Reader::SEVENZIP_ARCHIVE, "upload.7z"},
    {ContentKind::RAR4, Lister::SEVENZIP, "Rar", "", false, Reader::BSDTAR, "upload.rar"},
    {ContentKind::RAR5, Lister::SEVENZIP, "Rar5", "", false, Reader::BSDTAR, "upload.rar", TarPacking::NOT_TAR, true},
    {ContentKind::TAR, Lister::LSAR, "Tar", "", true, Reader::GNU_TAR, "upload.tar", TarPacking::PLAIN},
    {ContentKind::GZIP_TAR, Lister::LSAR, "Gzip", "Tar", true, Reader::GNU_TAR, "upload.tar.gz", TarPacking::GZIP},
    {ContentKind::BZIP2_TAR, Lister::LSAR, "Bzip2", "Tar", true, Reader::GNU_TAR, "upload.tar.bz2",
     TarPacking::BZIP2},
    {ContentKind::XZ_TAR, Lister::LSAR, "XZ", "Tar", true, Reader::GNU_TAR, "upload.tar.xz", TarPacking::XZ},
    {ContentKind::GZIP, Lister::LSAR, "Gzip", "", true, Reader::SEVENZIP_SINGLE, nullptr},
    {ContentKind::BZIP2, Lister::LSAR, "Bzip2", "", true, Reader::SEVENZIP_SINGLE, nullptr},
    {ContentKind::XZ, Lister::LSAR, "XZ", "", true, Reader::SEVENZIP_SINGLE, nullptr},
};

const KindRow* kind_row(ContentKind kind) {
  for (const KindRow& row : KIND_ROWS) {
    if (row.kind == kind) return &row;
  }
  return nullptr;
}

// unar 1.10.1 reads fresh heap memory in some decoders; zeroed, it reads as empty.
const std::vector<std::string> ZEROED_MALLOC = {"GLIBC_TUNABLES=glibc.malloc.perturb=255", "MALLOC_PERTURB_=255"};

// A password given keeps 7-Zip from asking for one on its empty input (it stops with 255
// then): encrypted headers fail to open with a message naming the password, encrypted
// data is listed as such.
const char NO_PASSWORD[] = "-pvelmoro-lists-without-a-password";

ToolCall list_call(Lister lister, const std::string& archive) {
  ToolCall call =
      lister == Lister::LSAR
          ? make_tool_call(adapter_settings.lsar, {"-ja", "-e", "latin1", archive}, host_directory_part(archive))
          : make_tool_call(adapter_settings.sevenzip, {"l", "-slt", "-sccUTF-8", NO_PASSWORD, "--", archive},
                           host_directory_part(archive));
  if (lister == Lister::LSAR) call.environment = ZEROED_MALLOC;
  call.shut_in = true;
  return call;
}

const char* lister_name(Lister lister) { return lister == Lister::LSAR ? "lsar" : "7-Zip"; }

bool read_listing(Lister lister, const std::string& text, bool byte_names, ListedArchive& listed, std::string& why) {
  if (lister == Lister::LSAR) return read_lsar_members(text, byte_names, adapter_settings.max_members, listed, why);
  return read_sevenzip_members(text, adapter_settings.max_members, listed, why);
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
  std::string lower = lower_ascii(text);
  return lower.find("password") != std::string::npos || lower.find("encrypt") != std::string::npos;
}

const char ENCRYPTED_TEXT[] = "encrypted archive: it cannot be tested without its password";

// The tar stream our reader may decode: the byte limit, each member's headers and padding
// (three blocks and a long name's), and the end blocks.
uint64_t tar_stream_most() {
  constexpr uint64_t PER_MEMBER = 3 * 512 + 4096;
  return static_cast<uint64_t>(std::max(0LL, adapter_settings.max_bytes)) +
         PER_MEMBER * static_cast<uint64_t>(std::max(0LL, adapter_settings.max_members) + 2);
}

// Our own reader's listing of a tar; false where it leaves the archive to lsar.
bool list_tar_ourselves(const std::string& archive, const KindRow& row, ListedArchive& listed) {
  HeaderResult result =
      read_tar_headers(archive, row.tar, adapter_settings.max_members, tar_stream_most(), listed.list);
  if (result != HeaderResult::OK && result != HeaderResult::TOO_MANY) return false;
  listed.format = row.listed_format;
  listed.inner_format = row.inner_format;
  listed.entries = listed.list.members.size();
  return true;
}

// The lister's listing of the archive into listed, read as the kind's format.
Outcome list_members(const std::string& archive, const KindRow& row, ListedArchive& listed) {
  if (row.tar != TarPacking::NOT_TAR && list_tar_ourselves(archive, row, listed)) return Outcome::OK;
  listed = ListedArchive();
  CapturedOutput captured;
  if (!open_captured_output(captured)) return Outcome::NO_MEMORY;
  // lsar and 7-Zip take files beside the archive whose names fit a volume set as further
  // volumes of it: they are shown the archive alone, through a link in a fresh directory.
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
  ToolCall call = list_call(row.lister, link);
  call.output_fd = captured.out;
  call.error_fd = captured.err;
  ToolRun run = run_host_tool(call);
  remove_tree(alone);
  Outcome outcome = tool_outcome(run, row.lister == Lister::LSAR ? std::span<const ToolCode>(LSAR_CODES)
                                                                 : std::span<const ToolCode>(SEVENZIP_LIST_CODES));
  std::string text, why;
  std::string lister = lister_name(row.lister);
  bool read = read_captured_output(captured, listing_limit(), text);
  // Both stop with 2 where they need a password (7z's headers, RAR's names), and may name
  // other errors after saying so: any line of their complaint that asks for one counts.
  if (run.end == ToolEnd::EXITED && run.code != 0 && mentions_password(captured_error_tail(captured))) {
    note(ENCRYPTED_TEXT);
    return Outcome::NOT_CHECKED;
  }
  if (outcome == Outcome::DAMAGED) note("damaged archive: " + lister + " cannot list it");
  if (outcome != Outcome::OK) return outcome;
  if (!read) {
    note("the listing of " + lister + " runs past what " + std::to_string(adapter_settings.max_members) +
         " members need");
    return Outcome::NOT_CHECKED;
  }
  if (!read_listing(row.lister, text, row.byte_names, listed, why)) {
    note("cannot read the listing of " + lister + ": " + why);
    return Outcome::FAILED;
  }
  if (listed.faulted) {
    note("damaged archive: " + lister + " stops at a fault in it");
    return Outcome::DAMAGED;
  }
  // What follows an archive's end is read by no stage, yet another reader may take it for
  // an archive of its own (a ZIP appended to a 7z).
  if (listed.tail) {
    note("damaged archive: bytes follow its end, which no reader of it unpacks");
    return Outcome::DAMAGED;
  }
  if (listed.format != row.listed_format || listed.inner_format != row.inner_format) {
    note(std::string("damaged archive: its content is ") + content_kind_name(row.kind) + " but " + lister +
         " reads it otherwise");
    return Outcome::DAMAGED;
  }
  return Outcome::OK;
}

// The archive's kind, told from its content.
Outcome find_kind(const std::string& archive, const std::string& dos_archive, const KindRow*& row) {
  if (!is_host_file(archive)) {
    note("archive not found: " + (archive.empty() ? dos_archive : archive));
    return Outcome::NOT_FOUND;
  }
  row = kind_row(sniff_file_kind(archive));
  if (row == nullptr) {
    note("unknown format: the content is none of 7z, RAR, tar, gzip, bzip2 or xz");
    return Outcome::NOT_CHECKED;
  }
  return Outcome::OK;
}

// The checks before any tool writes a member: the listing, the members.
Outcome list_and_check(const std::string& archive, const KindRow& row, ListedArchive& listed) {
  Outcome outcome = list_members(archive, row, listed);
  if (outcome != Outcome::OK) return outcome;
  if (listed.encrypted) {
    note(ENCRYPTED_TEXT);
    return Outcome::NOT_CHECKED;
  }
  return check_members(listed.list);
}

Outcome check_listed(const std::string& archive, const std::string& dos_archive, const KindRow*& row,
                     ListedArchive& listed) {
  Outcome outcome = find_kind(archive, dos_archive, row);
  return outcome == Outcome::OK ? list_and_check(archive, *row, listed) : outcome;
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

// The count's end held to what the members allow, now that they are known.
Outcome stream_verdict(CountEnd end, uint64_t count, const MemberList& list) {
  uint64_t limit = stream_limit(list);
  if (end == CountEnd::OVER || (end == CountEnd::WITHIN && count > limit)) {
    note("the members' data runs past " + grouped_number(limit) +
         (list.whole ? " bytes, what the archive declares" : " bytes, the byte limit"));
    return Outcome::DAMAGED;
  }
  if (end == CountEnd::WITHIN) return Outcome::OK;
  if (end == CountEnd::TIMED_OUT) {
    note("the test ran longer than the time limit and was stopped");
    return Outcome::FAILED;
  }
  return Outcome::INTERRUPTED;
}

// A 7z or RAR 4 link's target is the member's data, which no lister gives: only the walk
// after a trial unpacking tells whether it points out, as the unpacking would find. Nor
// can the stream test an archive whose directory entries stop its tool.
bool needs_trial_unpack(const KindRow& row, const MemberList& list) {
  for (const Member& member : list.members) {
    if (member.kind == MemberKind::LINK && member.link_target.empty()) return true;
    if (member.kind == MemberKind::DIRECTORY && row.directory_stops_stream) return true;
  }
  return false;
}

// Lists and checks the members while a thread counts the stream, first against the byte
// limit (no passing archive declares more), then against what the members allow; a failed
// check stops the count. Without a thread to be had, the count follows the listing.
Outcome list_while_counting(const std::string& archive, const KindRow& row, ListedArchive& listed,
                            CountedOutput& counted, bool& unpack_instead) {
  SharedCount shared;
  shared.limit = static_cast<uint64_t>(std::max(0LL, adapter_settings.max_bytes));
  CountEnd end = CountEnd::STOPPED;
  long long time_ms = adapter_settings.time_limit * 1000LL;
  std::thread counter;
  try {
    counter = std::thread([&] { end = count_shared_output(counted, shared, time_ms); });
  } catch (const std::system_error&) {
  }
  Outcome checked = list_and_check(archive, row, listed);
  unpack_instead = checked == Outcome::OK && needs_trial_unpack(row, listed.list);
  bool go_on = checked == Outcome::OK && !unpack_instead;
  if (go_on) shared.limit = std::min(shared.limit.load(), stream_limit(listed.list));
  shared.stop = !go_on;
  if (counter.joinable()) {
    counter.join();
  } else if (go_on) {
    end = count_shared_output(counted, shared, time_ms);
  }
  return go_on ? stream_verdict(end, shared.count, listed.list) : checked;
}

// The tool decodes every member to a pipe we count, shut in, while the lister lists and
// the members are checked (see list_while_counting): the small archive costs one tool's
// time, not two, and the large one's decoding never waits on the listing. A failed check
// or count stops the tool; so does a link whose target only a trial unpacking shows
// (unpack_instead is then set).
Outcome test_streamed(const std::string& archive, const KindRow& row, ListedArchive& listed, bool& unpack_instead) {
  CountedOutput counted;
  CapturedOutput captured;
  if (!open_counted_output(counted) || !open_captured_output(captured)) {
    note("cannot make a pipe for the tool's output");
    return Outcome::FAILED;
  }
  ToolCall call = stream_call(row.reader, archive);
  call.dir = host_directory_part(archive);
  call.shut_in = true;
  call.output_fd = counted.write_fd;
  call.error_fd = captured.err;
  Outcome checked = Outcome::OK;
  ToolRun run = run_host_tool(call, {}, [&] {
    checked = list_while_counting(archive, row, listed, counted, unpack_instead);
    return checked == Outcome::OK && !unpack_instead;
  });
  if (checked != Outcome::OK || unpack_instead) return checked;
  Outcome outcome = tool_outcome(run, reader_codes(row.reader));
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

}  // namespace

Outcome test_modern_archive(const std::string& dos_archive) {
  std::string archive = absolute_host_path(dos_archive);
  follow_free_space(std::max(free_bytes_at(host_directory_part(archive)), free_bytes_at("/tmp")));
  const KindRow* row = nullptr;
  Outcome outcome = find_kind(archive, dos_archive, row);
  if (outcome != Outcome::OK) return check_made_or_not(outcome);
  ListedArchive listed;
  bool unpack_instead = false;
  outcome = test_streamed(archive, *row, listed, unpack_instead);
  if (outcome != Outcome::OK || !unpack_instead) return check_made_or_not(outcome);
  return check_made_or_not(test_unpacking(archive, row->reader, listed.list));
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
