// Recognising self-extracting archives by the marks their makers leave in the program.
#include "velmoro/archive/self_extracting.hpp"

#include <string_view>

#include "common/archive_kinds.hpp"
#include "common/config.hpp"
#include "platform/text_file.hpp"
#include "velmoro/report/report_stages.hpp"
#include "velmoro/state/tool_availability.hpp"
#include "velmoro/state/console.hpp"
#include "velmoro/state/run_state.hpp"
#include "velmoro/report/upload_report.hpp"
#include "velmoro/tools/error_exit.hpp"
#include "velmoro/tools/redirection.hpp"
#include "velmoro/tools/tool_runner.hpp"

namespace {

struct Signature {
  long offset;
  std::string_view bytes;
  int16_t kind;
  bool tester_decides;  // the kind's tester must accept the program, not just be present
};

constexpr size_t LONGEST_SIGNATURE = 16;

// A PKLITE-compressed program may be a ZIP self-extractor; only PKUNZIP's test can tell.
const Signature PKLITE = {30, "PKLITE Copr.", KIND_ZIP, true};

// Tried in this order when the PKLITE mark is absent or PKUNZIP refused the program.
const Signature SIGNATURES[] = {
    {2506, "PKSFX (R)  FAST!", KIND_ZIP, false},
    {36, "LHA's SFX", KIND_LZH, false},
    {28, "RJSX", KIND_ARJ, false},
};

DosFile* open_upload(const std::string& path) {
  DosFile* file = file_open(path, "rb");
  if (!file) fail_run("ERROR: Could not find or open self-extracting file!", "Internal error!", 4);
  return file;
}

// A file too short for the mark never matches. Nor does a mark whose archiver the board
// has configured as absent, since nothing could test or unpack such an archive.
bool has_signature(DosFile* file, const Signature& signature) {
  const ArchiveKindRow& row = *find_archive_kind(signature.kind);
  std::string Config::* tool = signature.tester_decides ? row.tester.directory : row.required_tool;
  if (tool_unavailable(config.*tool)) return false;
  char bytes[LONGEST_SIGNATURE];
  size_t length = signature.bytes.size();
  if (!file_seek(file, signature.offset)) return false;
  if (file_read(file, bytes, length) != length) return false;
  return std::string_view(bytes, length) == signature.bytes;
}

bool tester_accepts(const Signature& signature, const std::string& path) {
  const DosProgram& tester = find_archive_kind(signature.kind)->tester;
  int status;
  {
    ToolOutputScope tool_output;
    status = run_tool(config.*tester.directory, {"-t", path});
  }
  if (status == -1) report_tool_failure(1, tester.name);
  return status == 0;
}

int16_t find_self_extractor(const std::string& path) {
  DosFile* file = open_upload(path);
  if (has_signature(file, PKLITE)) {
    file_close(file);
    if (tester_accepts(PKLITE, path)) return PKLITE.kind;
    file = open_upload(path);
  }
  int16_t kind = KIND_UNKNOWN;
  for (const Signature& signature : SIGNATURES) {
    if (has_signature(file, signature)) {
      kind = signature.kind;
      break;
    }
  }
  file_close(file);
  return kind;
}

}  // namespace

void test_self_extracting(const std::string& path) {
  show_progress("Testing for self-extracting archive...");
  int16_t kind = find_self_extractor(path);
  if (kind != KIND_UNKNOWN) {
    run_state.archive_kind = kind;
    run_state.self_extracting = 1;
  }
  if (reports_on()) report_stage(STAGE_IDENTIFY, kind);
  show_progress("Self-extracting archive testing done.");
}
