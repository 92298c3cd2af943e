#include "velmoro/report/report_messages.hpp"

#include <algorithm>
#include <iterator>
#include <span>

#include "common/archive_kinds.hpp"
#include "common/check_status.hpp"
#include "common/config.hpp"
#include "platform/ascii_case.hpp"
#include "platform/control_escape.hpp"
#include "velmoro/state/run_state.hpp"
#include "velmoro/state/upload_results.hpp"
#include "velmoro/report/archiver_messages.hpp"
#include "velmoro/report/message_rows.hpp"
#include "velmoro/report/report_stages.hpp"

namespace {

const RunState& rs = run_state;

// The stages that say one thing per code; %s is the configured advert file.
struct StageRow {
  int stage;
  int code;
  const char* text;
};

const StageRow SIMPLE_ROWS[] = {
    {STAGE_REJECT_LIST, NAME_IN_REJECT_LIST, R"(\lrFile was specified in REJECT.DAT\no)"},
    {STAGE_REJECT_LIST, NAME_NOT_DOS,
     R"(\lrThe file's name is not a DOS name; the file was not passed.\no)"},
    {STAGE_REJECT_LIST, NAME_NOT_DISTINCT,
     R"(\lrDOS cannot tell the file's name from another upload's; the file was not passed.\no)"},
    {STAGE_IDENTIFY, KIND_ARJ, R"(\whFile is an ARJ self-extracting archive.\no)"},
    {STAGE_IDENTIFY, KIND_LZH, R"(\whFile is an LHA self-extracting archive.\no)"},
    {STAGE_IDENTIFY, KIND_ZIP, R"(\whFile is a ZIP self-extracting archive.\no)"},
    {STAGE_IDENTIFY, KIND_UNKNOWN, R"(\whFile is not of a recognized type.\no)"},
    {STAGE_DATE_TEST, 1, R"(\lrDate testing failed - Files too old.\no)"},
    {STAGE_DESCRIPTION, 0, R"(\whNo DESC.SDI file was available for use.\no)"},
    {STAGE_DESCRIPTION, 1, R"(\whAdded contents of DESC.SDI to file description.\no)"},
    {STAGE_REMOVE_LIST, 1, R"(\whOne or more files removed from archive per REMOVE.DAT.\no)"},
    {STAGE_ADD_FILE, 1, R"(\wh%s was successfully added to archive.\no)"},
};

// GIFTEST could not judge the picture; it is held back.
const char* const GIF_NOT_TESTED = R"(\lrThe picture could not be tested; the file was not passed.\no)";

const MessageRow GIF_RESULT_ROWS[] = {
    {0, 0, R"(\whGIF passed all tests successfully.\no)"},
    {1, 1, R"(\lrGIF header was invalid or the image was incomplete.\no)"},
    {5, 5, R"(\lrGIF was not found or an invalid option was given.\no)"},
    {255, 255, R"(\lrGIFTest experienced an unknown error.\no)"},
    {5, 5, GIF_NOT_TESTED},
    {255, 255, GIF_NOT_TESTED},
    {CHECK_NOT_MADE, CHECK_NOT_MADE, GIF_NOT_TESTED},
    {40, 40, R"(\lrGIF was below minimum resolution.\no)"},
    {50, 50, R"(\lrGIF was below minimum number of colors.\no)"},
    {60, 60, R"(\lrGIF was GIFLite'd -- GIFLite'd GIFs not being accepted.\no)"},
};

// Keyed by gif_lite.
const MessageRow GIF_LITE_ROWS[] = {
    {1, 1, R"(\whGIFLite'd.: Yes\no)"},
    {0, 0, R"(\whGIFLite'd.: No\no)"},
};

// A scan that ended neither clean nor with a virus passes nothing.
const char* const SCAN_NOT_COMPLETED = R"(\lrThe virus scan did not complete; the file was not passed.\no)";

const MessageRow SCAN_ROWS[] = {
    {0, 0, R"(\whNo viruses detected.\no)"},
    {1, 1, R"(\lr***A virus was detected!!!***\no)"},
    {2, 2, R"(\lrSCAN quit with an unknown error.\no)"},
    {LOWEST_CODE, -1, SCAN_NOT_COMPLETED},
    {2, HIGHEST_CODE, SCAN_NOT_COMPLETED},
};

const MessageRow NAV_ROWS[] = {
    {1, 1, R"(\lr***A virus was detected in memory!!!***.\no)"},
    {2, 2, R"(\lr***Virus Clinic may be infected!!!***.\no)"},
    {3, 3, R"(\lr***A virus was detected!!!***\no)"},
    {4, 4, R"(\whNo viruses detected.\no)"},
    {5, 5, R"(\whDevice driver not active in RAM.\no)"},
    {6, 6, R"(\whDevice driver active in RAM.\no)"},
    {255, 255, R"(\lrVirus scan not completed.\no)"},
    {LOWEST_CODE, 2, SCAN_NOT_COMPLETED},
    {5, HIGHEST_CODE, SCAN_NOT_COMPLETED},
};

// A comment tool that succeeded is worded by comment_mode; other modes say nothing.
struct CommentRow {
  const char* mode;
  const char* text;
};

const CommentRow COMMENT_DONE_ROWS[] = {
    {"a", R"(\whZIP/ARJ comment has been removed.\no)"},
    {"b", R"(\whZIP/ARJ comment has been added/replaced.\no)"},
};

const char* const COMMENT_FAILED = R"(\lrZIP/ARJ commenting process failed.\no)";
const char* const COMPRESSION_FAILED = R"(\lrCompression failed.\no)";

const MessageRow COMPRESS_ROWS[] = {
    {0, 0, R"(\whFile has been compressed per COMPRESS.DAT.)", 1},
    {0, 0, R"(\lrFile needs to be manually virus scanned by you.\no)"},
    {LOWEST_CODE, -1, COMPRESSION_FAILED},
    {1, HIGHEST_CODE, COMPRESSION_FAILED},
};

// The report's words for each verdict; NONE says nothing.
struct VerdictText {
  FinalVerdict verdict;
  const char* text;
};

// Said before the verdict when the holding directory could not take the upload.
const char* const NOT_HELD =
    R"(\lrERROR: The file could not be moved to the holding directory; it was left where it was.\no)";

const VerdictText VERDICT_TEXTS[] = {
    {FinalVerdict::PASSED, R"(\whFile passed all tests \bl\iv\wh OK \no\wh.\no)"},
    {FinalVerdict::KEPT, R"(\whFile was \yeKEPT\wh in the upload directory, not passed.\no)"},
    {FinalVerdict::MOVED, R"(\whFile has been \lrMOVED\wh.\no)"},
    {FinalVerdict::DELETED, R"(\whFile has been \lrDELETED\wh.\no)"},
    {FinalVerdict::SKIPPED, R"(\whFile was \grSKIPPED\wh.\no)"},
};

std::string simple_messages(int stage, int code) {
  std::string text;
  for (const StageRow& row : SIMPLE_ROWS) {
    if (row.stage == stage && row.code == code) {
      text += message(fill_in(row.text, {config.added_file}));
    }
  }
  return text;
}

// The six signature bytes as the stored, terminated text reads; they are the upload's
// bytes, so a control character among them is escaped.
std::string gif_signature_text() {
  const std::string& signature = rs.gif_signature;
  return escape_controls(signature.substr(0, std::min<size_t>(signature.find('\0'), 6)));
}

std::string gif_messages(int, int code) {
  std::string text = matching_messages(GIF_RESULT_ROWS, code);
  // GIFTEST could not judge the picture, so its measures mean nothing.
  if (code == 1 || code == 255 || code == CHECK_NOT_MADE) return text;
  text += message(fill_in(R"(\whFormat....: %s)", {gif_signature_text()}), 1);
  text += message(fill_in(R"(\whResolution: %ix%ix%i)",
                          {std::to_string(rs.gif_width), std::to_string(rs.gif_height),
                           std::to_string(rs.gif_colors)}),
                  1);
  return text + matching_messages(GIF_LITE_ROWS, rs.gif_lite);
}

std::string archive_test_stage(int, int code) { return archive_test_messages(code); }

std::string virus_messages(int, int code) {
  std::span<const MessageRow> rows = SCAN_ROWS;
  if (rs.nav_scanner == 1) rows = NAV_ROWS;
  return matching_messages(rows, code);
}

std::string conversion_stage(int, int code) { return conversion_messages(code); }

std::string comment_messages(int, int code) {
  if (code != 0) return message(COMMENT_FAILED);
  std::string mode = lower_ascii(config.comment_mode);
  for (const CommentRow& row : COMMENT_DONE_ROWS) {
    if (mode == row.mode) return message(row.text);
  }
  return "";
}

std::string compress_messages(int, int code) { return matching_messages(COMPRESS_ROWS, code); }

std::string verdict_messages(int, int) {
  std::string text = rs.hold_refused == 1 ? message(NOT_HELD) : "";
  FinalVerdict verdict = final_verdict();
  for (const VerdictText& row : VERDICT_TEXTS) {
    if (row.verdict == verdict) return text + message(row.text);
  }
  return text;
}

// Follows the messages of a stage that failed, in the words of the tool that failed it.
const char* const TOOL_REASON = R"(\whReason given: %s\no)";

using StageWriter = std::string (*)(int stage, int code);

// Indexed by the stage number.
const StageWriter STAGE_WRITERS[] = {
    simple_messages,     // STAGE_REJECT_LIST
    simple_messages,     // STAGE_IDENTIFY
    gif_messages,        // STAGE_GIF
    archive_test_stage,  // STAGE_INTEGRITY
    archive_test_stage,  // STAGE_EXTRACT
    simple_messages,     // STAGE_DATE_TEST
    virus_messages,      // STAGE_VIRUS_SCAN
    simple_messages,     // STAGE_DESCRIPTION
    simple_messages,     // STAGE_REMOVE_LIST
    simple_messages,     // STAGE_ADD_FILE
    conversion_stage,    // STAGE_CONVERSION
    comment_messages,    // STAGE_COMMENT
    compress_messages,   // STAGE_COMPRESS_LIST
    verdict_messages,    // STAGE_FINAL
};

static_assert(std::size(STAGE_WRITERS) == STAGE_FINAL + 1);

}  // namespace

std::string report_header(const std::string& file_name, uint32_t size) {
  return message(fill_in(R"(\ye%s \whuploaded the file \ye%s (%li bytes)\wh.)",
                         {escape_controls(rs.user_name), escape_controls(file_name),
                          std::to_string(size)})) +
         message(R"(\lgResults were as follows:)");
}

std::string stage_messages(int stage, int code) {
  if (stage < 0 || stage >= static_cast<int>(std::size(STAGE_WRITERS))) return "";
  return STAGE_WRITERS[stage](stage, code);
}

std::string reason_messages(const std::string& reason) {
  if (reason.empty()) return "";
  return message(fill_in(TOOL_REASON, {reason}));
}
