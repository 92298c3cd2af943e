#include "adapters/archive/archive_reading.hpp"

#include <unistd.h>

#include <algorithm>

#include "adapters/archive/archive_slice.hpp"
#include "adapters/archive/arj_exit_codes.hpp"
#include "adapters/archive/counted_output.hpp"
#include "adapters/archive/member_arrival.hpp"
#include "adapters/archive/lsar_listing.hpp"
#include "adapters/archive/lzh_member_data.hpp"
#include "adapters/archive/members.hpp"
#include "adapters/archive/private_tree.hpp"
#include "adapters/archive/read_arc_headers.hpp"
#include "adapters/archive/read_arj_headers.hpp"
#include "adapters/archive/read_lzh_headers.hpp"
#include "adapters/archive/read_zip_headers.hpp"
#include "adapters/archive/read_zoo_headers.hpp"
#include "adapters/archive/safe_extract.hpp"
#include "adapters/archive/zip_inflation_check.hpp"
#include "adapters/archive/zip_native_reading.hpp"
#include "adapters/common/captured_output.hpp"
#include "adapters/common/dos_files.hpp"
#include "adapters/common/messages.hpp"
#include "adapters/common/settings.hpp"
#include "adapters/common/tool_result.hpp"

namespace adapters {

namespace {

const ToolCode UNZIP_CODES[] = {
    {0, 0, Outcome::OK},           {1, 1, Outcome::WARNING},       {2, 3, Outcome::DAMAGED},
    {4, 8, Outcome::NO_MEMORY},    {9, 9, Outcome::DAMAGED},       {11, 11, Outcome::NOTHING_TO_DO},
    {12, 12, Outcome::DAMAGED},    {50, 50, Outcome::WRITE_FAILED}, {51, 51, Outcome::DAMAGED},
    {80, 80, Outcome::INTERRUPTED}, {81, 82, Outcome::WARNING},
};

// unzip warns (1) about names with backslashes, which a flat unpack does not mind; for
// such an archive the check that every member arrived whole stands in for the warning.
const ToolCode UNZIP_BACKSLASH_CODES[] = {
    {0, 1, Outcome::OK},           {2, 3, Outcome::DAMAGED},        {4, 8, Outcome::NO_MEMORY},
    {9, 9, Outcome::DAMAGED},      {11, 11, Outcome::NOTHING_TO_DO}, {12, 12, Outcome::DAMAGED},
    {50, 50, Outcome::WRITE_FAILED}, {51, 51, Outcome::DAMAGED},    {80, 80, Outcome::INTERRUPTED},
    {81, 82, Outcome::WARNING},
};

// lhasa, nomarch, lsar and unar: 0 sound, 1 damaged.
const ToolCode SIMPLE_CODES[] = {
    {0, 0, Outcome::OK},
    {1, 1, Outcome::DAMAGED},
};

// Every tool works in the archive's directory or the one it unpacks into, never in ours
// (the board's): whatever a member makes relative to the working directory lands there.
ToolCall unzip_test(const std::string& archive) {
  return make_tool_call(adapter_settings.unzip, {"-tqq", archive}, host_directory_part(archive));
}

// unzip -p writes the members' data to standard output, checking each as -t does.
ToolCall unzip_stream(const std::string& archive) {
  return make_tool_call(adapter_settings.unzip, {"-p", "-qq", archive}, host_directory_part(archive));
}

ToolCall unzip_unpack(const std::string& archive, const std::string& dir) {
  return make_tool_call(adapter_settings.unzip, {"-j", "-o", "-qq", archive, "-d", dir}, dir);
}

ToolCall arj_test(const std::string& archive) {
  return make_tool_call(adapter_settings.arj, {"t", "-i", "-y", archive}, host_directory_part(archive));
}

// arj takes the target as a directory only with a trailing '/'.
ToolCall arj_unpack(const std::string& archive, const std::string& dir) {
  return make_tool_call(adapter_settings.arj, {"e", "-i", "-y", archive, dir + "/"}, dir);
}

// q1 drops the progress lines but keeps one "- Tested" line for each member tested.
ToolCall lhasa_test(const std::string& archive) {
  return make_tool_call(adapter_settings.lhasa, {"tq1", archive}, host_directory_part(archive));
}

// x with f (overwrite), i (ignore stored paths) and w= (target directory).
ToolCall lhasa_unpack(const std::string& archive, const std::string& dir) {
  return make_tool_call(adapter_settings.lhasa, {"xfiw=" + dir, archive}, dir);
}

// 7-Zip: 0 sound, 1 a warning, 2 a fatal error in the archive, 7 a bad command line,
// 8 no memory, 255 stopped.
const ToolCode SEVENZIP_CODES[] = {
    {0, 0, Outcome::OK},         {1, 1, Outcome::WARNING},   {2, 2, Outcome::DAMAGED},
    {7, 7, Outcome::FAILED},     {8, 8, Outcome::NO_MEMORY}, {255, 255, Outcome::INTERRUPTED},
};

// 7-Zip unpacks flat with e, read as LZH whatever the content says; -aoa overwrites a
// member of a name written before, as lhasa does.
ToolCall sevenzip_lzh_unpack(const std::string& archive, const std::string& dir) {
  return make_tool_call(adapter_settings.sevenzip, {"e", "-tlzh", "-aoa", "-y", "-bd", "-o" + dir, "--", archive}, dir);
}

ToolCall nomarch_test(const std::string& archive) {
  return make_tool_call(adapter_settings.nomarch, {"-t", archive}, host_directory_part(archive));
}

// nomarch unpacks into its working directory; -U keeps the stored case of names.
ToolCall nomarch_unpack(const std::string& archive, const std::string& dir) {
  return make_tool_call(adapter_settings.nomarch, {"-U", archive}, dir);
}

// unar 1.10.1 (lsar too) checks a field of each new LZW table before setting it, so it reads
// fresh heap memory; when that holds a large positive word the table is given up and the
// decoder crashes on it (signal 11). That strikes at random, more often the more LZW
// members (ZOO's default method) an archive holds. glibc filling every fresh allocation
// with zero bytes makes the field read 0: with perturb byte 255, fresh memory gets its
// complement.
const std::vector<std::string> ZEROED_MALLOC = {"GLIBC_TUNABLES=glibc.malloc.perturb=255", "MALLOC_PERTURB_=255"};

ToolCall lsar_test(const std::string& archive) {
  ToolCall call = make_tool_call(adapter_settings.lsar, {"-t", archive}, host_directory_part(archive));
  call.environment = ZEROED_MALLOC;
  return call;
}

// lsar's listing as JSON escaped to ASCII, with names read as Latin-1: one character for each
// stored byte, so that they compare with the headers' names byte for byte.
ToolCall lsar_list(const std::string& archive) {
  ToolCall call = make_tool_call(adapter_settings.lsar, {"-ja", "-e", "latin1", archive});
  call.environment = ZEROED_MALLOC;
  return call;
}

ToolCall unar_unpack(const std::string& archive, const std::string& dir) {
  ToolCall call = make_tool_call(adapter_settings.unar, {"-q", "-f", "-D", "-o", dir, archive}, dir);
  call.environment = ZEROED_MALLOC;
  return call;
}

// A missing archive never reaches the tool, nor one whose headers fail it unpacks.
// The host path for messages, or the DOS path when it named nothing (a removed directory).
std::string shown(const std::string& host, const std::string& dos) { return host.empty() ? dos : host; }

// Room in a listing for each entry: its fields and two names of 255 bytes, each byte
// escaped as six characters.
constexpr size_t LISTING_BYTES_PER_ENTRY = 4096;
constexpr size_t LISTING_BYTES_BESIDE = 64 * 1024;

size_t listing_limit() {
  return LISTING_BYTES_BESIDE + LISTING_BYTES_PER_ENTRY * static_cast<size_t>(adapter_settings.max_members + 1);
}

// The tool's listing against the members the headers hold. A listing that could not be
// had or read is a fault of the host (the archive was not judged), not damage.
Outcome check_listing(const ReadFormat& format, const std::string& archive, const MemberList& members) {
  CapturedOutput captured;
  if (!open_captured_output(captured)) return Outcome::NO_MEMORY;
  ToolCall call = format.list_call(archive);
  call.output_fd = captured.out;
  call.error_fd = captured.err;
  Outcome outcome = tool_outcome(run_host_tool(call), format.codes);
  if (outcome == Outcome::DAMAGED) note("damaged archive: " + call.program + " cannot list it");
  if (outcome != Outcome::OK) return outcome;
  std::string text, why;
  LsarListing listing;
  if (!read_captured_output(captured, listing_limit(), text) || !parse_lsar_listing(text, listing, why)) {
    note("cannot read the listing of " + call.program + (why.empty() ? "" : ": " + why));
    return Outcome::FAILED;
  }
  if (!listing_matches(listing, format.listed_format, members, why)) {
    note("damaged archive: " + why);
    return Outcome::DAMAGED;
  }
  return Outcome::OK;
}

Outcome check_archive(const ReadFormat& format, const std::string& archive, const std::string& dos_archive,
                      MemberList& members) {
  if (!is_host_file(archive)) {
    note("archive not found: " + shown(archive, dos_archive));
    return Outcome::NOT_FOUND;
  }
  Outcome outcome = read_and_check_members(archive, format.reader, members);
  members.whole = format.whole_members;
  if (outcome == Outcome::OK && format.list_call != nullptr) outcome = check_listing(format, archive, members);
  return outcome;
}

// The checks of the test: the headers and members, then the format's own look at the
// data; stream is set when the tool's streamed output must be counted too, unpack when a
// format tested by unpacking must be after all (its own look did not read every member).
Outcome check_for_test(const ReadFormat& format, const std::string& archive, const std::string& dos_archive,
                       MemberList& members, bool& stream, bool& unpack) {
  stream = false;
  unpack = false;
  Outcome outcome = check_archive(format, archive, dos_archive, members);
  if (outcome != Outcome::OK || format.check_data == nullptr) return outcome;
  bool all_read = true;
  outcome = format.check_data(archive, members, all_read);
  stream = outcome == Outcome::OK && !all_read && format.stream_call != nullptr;
  unpack = outcome == Outcome::OK && !all_read && format.test_by_unpacking;
  return outcome;
}

bool uses_backslashes(const MemberList& members) {
  for (const Member& member : members.members) {
    if (member.name.find('\\') != std::string::npos) return true;
  }
  return false;
}

std::span<const ToolCode> unpack_codes(const ReadFormat& format, const MemberList& members) {
  return !format.backslash_codes.empty() && uses_backslashes(members) ? format.backslash_codes : format.codes;
}

// Unpacks the archive into dir (moving the files there, or only trying), giving the tool
// a copy from the first header on when the format asks for it and a program leads.
Outcome unpack_checked(const ReadFormat& format, const std::string& archive, const std::string& dir,
                       const MemberList& members, bool move) {
  std::string source = archive;
  bool sliced = format.test_by_unpacking && members.start > 0;
  if (sliced && !copy_archive_from(archive, members.start, dir, source)) {
    note("cannot write into " + dir);
    return Outcome::WRITE_FAILED;
  }
  UnpackCall make_call = [&](const std::string& into) { return format.unpack_call(source, into); };
  Outcome outcome = move ? unpack_safely(make_call, unpack_codes(format, members), dir, members)
                         : trial_unpack(make_call, unpack_codes(format, members), dir, members);
  if (outcome == Outcome::DAMAGED && format.second_unpack_call != nullptr && arrivals_stopped_short()) {
    note("the archive is read again with " + flat_name(adapter_settings.sevenzip));
    UnpackCall second = [&](const std::string& into) { return format.second_unpack_call(source, into); };
    outcome = move ? unpack_safely(second, format.second_codes, dir, members)
                   : trial_unpack(second, format.second_codes, dir, members);
  }
  if (sliced) unlink(source.c_str());
  return outcome;
}

// The test of a format whose tool's test cannot be trusted: a trial unpacking beside the
// archive, or in the system's temporary directory when that cannot be written (or is
// full); the byte limit of a test follows the larger free space of the two.
Outcome test_by_unpacking(const ReadFormat& format, const std::string& archive, const MemberList& members) {
  size_t cut = archive.rfind('/');
  std::string beside = cut == 0 || cut == std::string::npos ? std::string("/") : archive.substr(0, cut);
  Outcome outcome = unpack_checked(format, archive, beside, members, false);
  if (outcome == Outcome::WRITE_FAILED) outcome = unpack_checked(format, archive, "/tmp", members, false);
  return outcome;
}

// A tool testing a hostile archive is as open to it as one unpacking it: shut in, it
// writes nowhere but /dev/null.
ToolCall shut_in_test_call(const ReadFormat& format, const std::string& archive) {
  ToolCall call = format.test_call(archive);
  call.shut_in = true;
  return call;
}

// The tool writes every member's data in order: more bytes than all the members declare
// means that one of them inflates past its size, and the tool is stopped there. Within
// the sum the tool's verdict stands (it passes a member that falls short with the right
// check sum, which may leave another room to run over by as much).
Outcome output_within_sizes(CountedOutput& counted, const MemberList& members) {
  uint64_t declared = 0;
  for (const Member& member : members.members) declared += member.size;
  switch (count_output(counted, declared, adapter_settings.time_limit * 1000)) {
    case CountEnd::WITHIN: return Outcome::OK;
    case CountEnd::OVER:
      note("the members' data runs past the " + std::to_string(declared) + " bytes their headers declare");
      return Outcome::DAMAGED;
    case CountEnd::TIMED_OUT: note("the test ran longer than the time limit and was stopped"); return Outcome::FAILED;
    case CountEnd::INTERRUPTED:
    case CountEnd::STOPPED: break;
  }
  return Outcome::INTERRUPTED;
}

// The test of an archive whose members we could not all read ourselves: the tool writes
// them out and we count, stopping it once it passes what the members declare in all.
Outcome test_streamed(const ReadFormat& format, const std::string& archive, const MemberList& members) {
  CountedOutput counted;
  CapturedOutput captured;
  if (!open_counted_output(counted) || !open_captured_output(captured)) {
    note("cannot make a pipe for the tool's output");
    return Outcome::FAILED;
  }
  ToolCall call = format.stream_call(archive);
  call.shut_in = true;
  call.output_fd = counted.write_fd;
  call.error_fd = captured.err;
  Outcome within = Outcome::OK;
  ToolRun run = run_host_tool(call, {}, [&] {
    within = output_within_sizes(counted, members);
    return within == Outcome::OK;
  });
  if (within != Outcome::OK) return within;
  pass_on_captured_output(captured);
  return tool_outcome(run, format.codes);
}

Outcome test_checked(const ReadFormat& format, const std::string& archive, const MemberList& members) {
  if (format.test_by_unpacking) return test_by_unpacking(format, archive, members);
  return tool_outcome(run_host_tool(shut_in_test_call(format, archive)), format.codes);
}

// Room in a test's output for each member's lines: three times its name and the words.
constexpr size_t TEST_OUTPUT_BYTES_PER_MEMBER = 3 * 1024;

bool tool_showed_every_member(const ReadFormat& format, const CapturedOutput& captured, const MemberList& members) {
  if (format.tested_every_member == nullptr) return true;
  std::string text;
  size_t limit = LISTING_BYTES_BESIDE + TEST_OUTPUT_BYTES_PER_MEMBER * (members.members.size() + 1);
  return read_captured_output(captured, limit, text) && format.tested_every_member(text, members);
}

}  // namespace

// Archives of stored and deflated members are read with zlib here; the rest go to unzip.
const NativeReading ZIP_NATIVE = {zip_read_natively, test_zip_natively, unpack_zip_natively};
const ReadFormat ZIP_FORMAT = {"ZIP",   read_zip_headers, unzip_test,          unzip_unpack, UNZIP_CODES,
                               UNZIP_BACKSLASH_CODES, true, false, nullptr, nullptr,
                               check_zip_inflation,   unzip_stream, nullptr, {}, nullptr, &ZIP_NATIVE};
// Every format's headers declare the members' sizes, so every unpacking is held to them:
// a tool on a full disk may pass with members cut short (unar leaves them empty).
const ReadFormat ARJ_FORMAT = {"ARJ", read_arj_headers, arj_test, arj_unpack, ARJ_EXIT_CODES, {}, true, false};
// An archive of plain -lh0- and -lh5- members under headers we fully read passes on our
// decoding alone; for any other, lhasa tests while we decode every member ourselves, and
// where we cannot, a trial unpacking decides instead. lhasa unpacks every archive.
const NativeReading LZH_NATIVE = {lzh_read_natively, test_lzh_natively, nullptr, true};
const ReadFormat LZH_FORMAT = {"LZH", read_lzh_headers, lhasa_test, lhasa_unpack, SIMPLE_CODES, {}, true, true,
                               nullptr, nullptr, check_lzh_member_data, nullptr, sevenzip_lzh_unpack,
                               SEVENZIP_CODES, lhasa_tested_every_member, &LZH_NATIVE};
const ReadFormat ARC_FORMAT = {"ARC", read_arc_headers, nomarch_test, nomarch_unpack, SIMPLE_CODES, {}, true, false};
const ReadFormat ZOO_FORMAT = {"ZOO", read_zoo_headers, lsar_test, unar_unpack, SIMPLE_CODES, {}, true, false,
                               lsar_list, "Zoo"};

// The tool tests while we read and check the headers, its output held back: when the
// headers fail, the tool is stopped and its output dropped, as though it had never run.
Outcome test_while_checking(const ReadFormat& format, const std::string& archive, const std::string& dos_archive,
                            const CapturedOutput& captured) {
  ToolCall call = shut_in_test_call(format, archive);
  call.output_fd = captured.out;
  call.error_fd = captured.err;
  MemberList members;
  Outcome checked = Outcome::OK;
  bool read = false, stream = false, unpack = false;
  auto check = [&] {
    checked = check_for_test(format, archive, dos_archive, members, stream, unpack);
    read = true;
    return checked == Outcome::OK && !stream && !unpack;  // a streamed test or unpacking takes this one's place
  };
  ToolRun run = run_host_tool(call, {}, check);
  if (!read) check();  // the tool did not start
  if (checked != Outcome::OK) return checked;
  if (stream) return test_streamed(format, archive, members);
  if (unpack) return test_by_unpacking(format, archive, members);
  Outcome outcome = tool_outcome(run, format.codes);
  // Where the tool finds damage in members read whole here, or passes without showing
  // that it read them all, the unpacking's verdict and words stand, as without our reading.
  bool unshown = outcome == Outcome::OK && !tool_showed_every_member(format, captured, members);
  if (format.test_by_unpacking && (outcome == Outcome::DAMAGED || unshown)) {
    return test_by_unpacking(format, archive, members);
  }
  pass_on_captured_output(captured);
  // What the tool last said names the member it failed on: the operator's reason.
  std::string said = last_captured_line(captured);
  if (outcome != Outcome::OK && run.end == ToolEnd::EXITED && !said.empty()) {
    note(call.program.substr(call.program.rfind('/') + 1) + " says: " + said);
  }
  return outcome;
}

// The headers are read first when the format has a reading of its own: an archive it reads
// needs no tool. Any other goes the tool's way, which reads the headers again as it tests.
bool tested_natively(const ReadFormat& format, const std::string& archive, const std::string& dos_archive,
                     Outcome& outcome) {
  if (format.native == nullptr || !is_host_file(archive)) return false;
  MemberList members;
  outcome = check_archive(format, archive, dos_archive, members);
  if (outcome != Outcome::OK) return true;
  if (!format.native->reads(members)) return false;
  outcome = format.native->test(archive, members);
  return !format.native->only_passes || outcome == Outcome::OK || outcome == Outcome::INTERRUPTED;
}

Outcome test_archive(const ReadFormat& format, const std::string& dos_archive) {
  std::string archive = absolute_host_path(dos_archive);
  follow_free_space(std::max(free_bytes_at(host_directory_part(archive)), free_bytes_at("/tmp")));
  Outcome native = Outcome::OK;
  if (tested_natively(format, archive, dos_archive, native)) return check_made_or_not(native);
  CapturedOutput captured;
  // A format tested by unpacking whose data we read ourselves gets its tool's test too.
  bool tool_tests = !format.test_by_unpacking || format.check_data != nullptr;
  if (tool_tests && is_host_file(archive) && open_captured_output(captured)) {
    return check_made_or_not(test_while_checking(format, archive, dos_archive, captured));
  }
  MemberList members;
  bool stream = false, unpack = false;
  Outcome outcome = check_for_test(format, archive, dos_archive, members, stream, unpack);
  if (outcome != Outcome::OK) return check_made_or_not(outcome);
  if (stream) return check_made_or_not(test_streamed(format, archive, members));
  return check_made_or_not(test_checked(format, archive, members));
}

Outcome extract_members_safely(const ReadFormat& format, const std::string& dos_archive, const std::string& dos_target) {
  std::string archive = absolute_host_path(dos_archive);
  std::string target = absolute_host_path(dos_target);
  follow_free_space(free_bytes_at(target));
  MemberList members;
  Outcome outcome = check_archive(format, archive, dos_archive, members);
  if (outcome != Outcome::OK) return check_made_or_not(outcome);
  if (!is_host_directory(target)) {
    note("target directory not found: " + shown(target, dos_target));
    return Outcome::NOT_CHECKED;
  }
  if (format.native != nullptr && format.native->unpack != nullptr && format.native->reads(members)) {
    return check_made_or_not(format.native->unpack(archive, target, members));
  }
  return check_made_or_not(unpack_checked(format, archive, target, members, true));
}

}  // namespace adapters
