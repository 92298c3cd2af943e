#include "adapters/archive/packing.hpp"

#include <span>
#include <string>
#include <vector>

#include "adapters/archive/arj_exit_codes.hpp"
#include "adapters/archive/pack_start.hpp"
#include "adapters/archive/packer_scratch.hpp"
#include "adapters/common/command_line.hpp"
#include "adapters/common/dos_files.hpp"
#include "adapters/common/host_tool.hpp"
#include "adapters/common/messages.hpp"
#include "adapters/common/settings.hpp"
#include "adapters/common/tool_result.hpp"

namespace adapters {

namespace {

// Counts the whole last component, dot and extension included: LONGNAME.TXT has 12 characters and
// fits, LONGNAME1.TXT has 13 and does not.
constexpr size_t ARC_NAME_MAX = 12;

// A row gives the first and last exit code of a range and its outcome. Codes 1, 6, 7, 16 and 17
// have no row, so their outcome is left to tool_outcome.
const ToolCode ZIP_TOOL_CODES[] = {
    {0, 0, Outcome::OK},           {2, 3, Outcome::DAMAGED},         {4, 4, Outcome::NO_MEMORY},
    {5, 5, Outcome::DAMAGED},      {8, 8, Outcome::NO_MEMORY},       {9, 9, Outcome::INTERRUPTED},
    {10, 10, Outcome::WRITE_FAILED}, {11, 11, Outcome::CANNOT_OPEN}, {12, 12, Outcome::NOTHING_TO_DO},
    {13, 13, Outcome::NOT_FOUND},  {14, 14, Outcome::WRITE_FAILED},  {15, 15, Outcome::CANNOT_CREATE},
    {18, 18, Outcome::CANNOT_OPEN},
};

// arc's exit code is its count of errors; while packing they are write errors.
const ToolCode ARC_PACK_CODES[] = {
    {0, 0, Outcome::OK},
    {1, 255, Outcome::WRITE_FAILED},
};

struct PackFormat {
  ToolCall (*make_call)(const std::string& archive, const std::vector<std::string>& files);
  std::span<const ToolCode> codes;
  bool (*names_fit)(const std::vector<std::string>& files);
  // The packer's option naming the directory of its temporary file; nullptr for none.
  const char* temporary_dir_option;
};

// The packers work in the archive's directory (the files to pack and the archive are named
// by absolute paths), never in ours, the board's; where that directory is missing, in the
// first file's, so that the packer itself reports that it cannot write the archive.
std::string pack_directory(const std::string& archive, const std::vector<std::string>& files) {
  std::string beside = host_directory_part(archive);
  return is_host_directory(beside) || files.empty() ? beside : host_directory_part(files.front());
}

ToolCall zip_call(const std::string& archive, const std::vector<std::string>& files) {
  // -nw: a member named like a wildcard is taken as it is; -X: no Unix extra fields.
  ToolCall call = make_tool_call(adapter_settings.zip, {"-j", "-q", "-nw", "-X", "-9", archive}, pack_directory(archive, files));
  call.args.insert(call.args.end(), files.begin(), files.end());
  return call;
}

ToolCall arj_call(const std::string& archive, const std::vector<std::string>& files) {
  ToolCall call = make_tool_call(adapter_settings.arj, {"a", "-i", "-y", "-e", archive}, pack_directory(archive, files));
  call.args.insert(call.args.end(), files.begin(), files.end());
  return call;
}

ToolCall arc_call(const std::string& archive, const std::vector<std::string>& files) {
  ToolCall call = make_tool_call(adapter_settings.arc, {"a", archive}, pack_directory(archive, files));
  call.args.insert(call.args.end(), files.begin(), files.end());
  return call;
}

// For formats without a name limit of their own here, so that pack_with can call names_fit without
// testing for null.
bool any_name_fits(const std::vector<std::string>&) { return true; }

bool arc_names_fit(const std::vector<std::string>& files) {
  for (const std::string& file : files) {
    // One long name refuses the whole job before arc is run, so no archive is made with some of
    // the files left out.
    if (host_name_part(file).size() > ARC_NAME_MAX) {
      note("name too long for an ARC archive: " + host_name_part(file));
      return false;
    }
  }
  return true;
}

// zip's temporary "ziXXXXXX" would lie in the archive's directory under a DOS name; -b puts
// it in a hidden directory of ours beside the archive.
const PackFormat ZIP_PACKER = {zip_call, ZIP_TOOL_CODES, any_name_fits, "-b"};
const PackFormat ARJ_PACKER = {arj_call, ARJ_EXIT_CODES, any_name_fits, nullptr};
const PackFormat ARC_PACKER = {arc_call, ARC_PACK_CODES, arc_names_fit, nullptr};

// Runs the packer, its temporary in a directory of ours where it names one. Where no such
// directory can be made the packer runs without it and meets the same trouble itself.
Outcome run_packer(const PackFormat& format, const std::string& archive, const std::vector<std::string>& files) {
  ToolCall call = format.make_call(archive, files);
  std::string scratch;
  if (format.temporary_dir_option && make_packer_scratch(archive, scratch)) {
    call.args.insert(call.args.begin(), {format.temporary_dir_option, scratch});
  }
  bool was_there = is_host_file(archive);
  Outcome outcome = tool_outcome(run_host_tool(call), format.codes);
  if (scratch.empty()) return outcome;
  remove_packer_scratch(scratch);
  if (!was_there && is_host_file(archive)) give_new_archive_usual_mode(archive);
  return outcome;
}

Outcome pack_with(const PackFormat& format, const std::string& dos_archive, const std::string& dos_files) {
  PackStart start;
  Outcome started = start_packing(dos_archive, dos_files, ExistingArchive::ADDED_TO, start);
  if (started != Outcome::OK) return started;
  const std::string& archive = start.archive;
  const std::vector<std::string>& files = start.files;
  if (!format.names_fit(files)) return Outcome::CANNOT_OPEN;
  Outcome outcome = run_packer(format, archive, files);
  // A packer that says it succeeded may still have written nothing (zip adds ".zip" to a
  // name without an extension, a stand-in packer does nothing): say what happened.
  if (outcome == Outcome::OK && !is_host_file(archive)) {
    note("tool reported success but wrote no archive: " + archive);
    return Outcome::CANNOT_CREATE;
  }
  return outcome;
}

}  // namespace

Outcome pack_zip(const std::string& dos_archive, const std::string& dos_files) {
  return pack_with(ZIP_PACKER, dos_archive, dos_files);
}

Outcome pack_arj(const std::string& dos_archive, const std::string& dos_files) {
  return pack_with(ARJ_PACKER, dos_archive, dos_files);
}

Outcome pack_arc(const std::string& dos_archive, const std::string& dos_files) {
  return pack_with(ARC_PACKER, dos_archive, dos_files);
}

Outcome comment_arj(const std::string& dos_archive, const std::string& dos_comment_file) {
  std::string archive = absolute_host_path(dos_archive);
  if (!is_host_file(archive)) {
    note("archive not found: " + archive);
    return Outcome::NOT_FOUND;
  }
  // DOS's NUL device is an empty comment; on Linux that is /dev/null.
  std::string comment = same_word(dos_comment_file, "NUL") ? "/dev/null" : absolute_host_path(dos_comment_file);
  if (comment != "/dev/null" && !is_host_file(comment)) {
    note("comment file not found: " + comment);
    return Outcome::CANNOT_OPEN;
  }
  ToolCall call = make_tool_call(adapter_settings.arj, {"c", "-i", "-y", archive, "-z" + comment}, host_directory_part(archive));
  return tool_outcome(run_host_tool(call), ARJ_EXIT_CODES);
}

}  // namespace adapters
