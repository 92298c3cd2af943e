#pragma once
// Testing and unpacking archives of one format with its Debian tool, after the archive's
// headers have been read and its members checked.
#include <span>
#include <string>

#include "adapters/archive/header_reader.hpp"
#include "adapters/common/host_tool.hpp"
#include "adapters/common/outcome.hpp"

namespace adapters {

// Reading an archive in the adapter itself: reads says whether it reads every member of
// this one; test and unpack then take the tool's place (unpack nullptr: the tool unpacks).
// A reading that only passes: any verdict of its test but a pass or an interruption
// leaves the archive to the tool's way, as though the reading had not looked.
struct NativeReading {
  bool (*reads)(const MemberList& members);
  Outcome (*test)(const std::string& archive, const MemberList& members);
  Outcome (*unpack)(const std::string& archive, const std::string& dir, const MemberList& members);
  bool only_passes = false;
};

struct ReadFormat {
  const char* name;                  // "ZIP", for messages
  HeaderReader reader;
  // The tool call that tests the archive (absolute host path).
  ToolCall (*test_call)(const std::string& archive);
  // The tool call that unpacks the archive flat into a directory (both absolute).
  ToolCall (*unpack_call)(const std::string& archive, const std::string& dir);
  std::span<const ToolCode> codes;   // the tools' exit codes
  // The unpacking tool's codes for an archive whose names use '\' between their parts,
  // when they differ (unzip warns about them); else codes.
  std::span<const ToolCode> backslash_codes;
  // Every regular member must be unpacked with its declared size (the tool may pass less).
  bool whole_members = false;
  // The tool's own test passes archives it cannot read: the test unpacks into a scratch
  // tree instead, and the tool is given the archive from its first header on. With
  // check_data, the tool's test runs meanwhile and its pass stands when check_data read
  // every member; otherwise, or when the tool finds damage, the unpacking decides.
  bool test_by_unpacking = false;
  // For tools that pick the format from the content, not the name: the call that lists the
  // archive as they read it (lsar's JSON listing), which must name listed_format and
  // exactly the members the headers hold, or the archive fails as damaged. nullptr for
  // tools that read their own format only.
  ToolCall (*list_call)(const std::string& archive) = nullptr;
  const char* listed_format = nullptr;
  // Our own look at the members' data in the test, once the headers passed (the tool
  // testing meanwhile); its failure stops the tool. all_read is false when it could not
  // read some member. nullptr where the tool alone tests.
  Outcome (*check_data)(const std::string& archive, const MemberList& members, bool& all_read) = nullptr;
  // The tool call that writes every member's data, in order, to standard output, with the
  // exit codes of test_call. When check_data could not read every member, the test runs
  // this in place of test_call and counts its output against the members' declared sizes.
  ToolCall (*stream_call)(const std::string& archive) = nullptr;
  // A second tool that unpacks the archive flat, with its exit codes: used, the same safe
  // way, when the first tool passed the archive but stopped before some of its members
  // (every member it wrote whole, none of the others written). nullptr for none.
  ToolCall (*second_unpack_call)(const std::string& archive, const std::string& dir) = nullptr;
  std::span<const ToolCode> second_codes = {};
  // For a format tested by unpacking with check_data: whether the tool's test output shows
  // that it tested every member; its pass stands only then. nullptr: it need not show it.
  bool (*tested_every_member)(const std::string& tool_output, const MemberList& members) = nullptr;
  // The adapter's own reading of the format, when it has one: an archive it reads is
  // tested and unpacked without any tool, once its headers and members passed. nullptr
  // where only the tool reads.
  const NativeReading* native = nullptr;
};

extern const ReadFormat ZIP_FORMAT;
extern const ReadFormat ARJ_FORMAT;
extern const ReadFormat LZH_FORMAT;
extern const ReadFormat ARC_FORMAT;  // also PAK archives made with ARC's methods
extern const ReadFormat ZOO_FORMAT;

// Tests the archive named by a DOS path: missing is Outcome::NOT_FOUND; bad headers,
// unsafe members, one the tool lists otherwise than the headers, data failing the
// format's check_data, more streamed or unpacked bytes than the members declare or a
// member unpacked short of its size are Outcome::DAMAGED whatever the tool says (it tests
// while the headers are read and the data checked, and is stopped, unheard, when they
// fail). An archive the format's native reading reads is judged by it alone, no tool run
// (one that only passes leaves an archive it does not pass to the tool's way). Headers
// declaring more members or bytes than the limits are Outcome::NOT_CHECKED, as is a
// fault of the host (the tool missing, hung or crashed, no memory, a file that cannot be
// opened or written, a file system without room for the members): the archive was not
// judged. Unless the settings file sets max_bytes, it follows the free space
// where the operation may write: the larger of beside the archive and /tmp for a test,
// the target for an unpacking.
Outcome test_archive(const ReadFormat& format, const std::string& dos_archive);
// Unpacks the archive flat into the DOS directory, safely (see safe_extract.hpp); the
// outcomes are those of test_archive, a missing target directory also NOT_CHECKED.
Outcome extract_members_safely(const ReadFormat& format, const std::string& dos_archive, const std::string& dos_target);

}  // namespace adapters
