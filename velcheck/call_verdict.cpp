#include "velcheck/call_verdict.hpp"

#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/archive_kinds.hpp"
#include "common/final_verdict.hpp"
#include "platform/control_escape.hpp"
#include "platform/dos_path.hpp"
#include "velcheck/dos_name.hpp"
#include "velmoro/report/activity_log.hpp"
#include "velmoro/state/run_state.hpp"
#include "velmoro/state/upload_results.hpp"

namespace {

// A free name is looked for this many times beside the caller's file.
constexpr int NAME_TRIES = 1000;

struct StageName {
  int16_t RunState::* result;
  const char* name;
  std::string (*word)(int16_t result);  // the log's word for it
};

const StageName STAGE_NAMES[] = {
    {&RunState::integrity_result, "Integrity", integrity_result_word},
    {&RunState::virus_result, "Virus test", stage_result_word},
    {&RunState::conversion_result, "Conversion", stage_result_word},
};

std::string kind_name(int16_t kind) {
  const ArchiveKindRow* row = find_archive_kind(kind);
  return row == nullptr ? "unknown" : row->label;
}

std::string failed_stages() {
  std::string text;
  for (const StageName& row : STAGE_NAMES) {
    bool failed = row.word(run_state.*row.result) == stage_result_word(RESULT_FAILED);
    if (failed) text += (text.empty() ? "" : ", ") + std::string(row.name);
  }
  return text.empty() ? "a check" : text;
}

// A result other than the caller's file goes back under the first free name: nothing
// beside it is ever written over.
bool place_new_name(const std::string& from, const UploadNames& names, const std::string& wanted, const PrivateDir& dir,
                    std::string& placed, std::string& problem) {
  for (int n = 0; n < NAME_TRIES; ++n) {
    std::string name = n == 0 ? wanted : numbered_name(wanted, n);
    placed = names.dir + "/" + name;
    note_putting_back(dir, names.path, placed, from);
    if (move_without_replacing(from, placed, problem)) {
      unlink(names.path.c_str());
      return true;
    }
    if (errno != EEXIST) return false;
  }
  return false;
}

// The result under the caller's own name: the file itself when the stages left it as it
// was, else the new contents in its place.
bool place_same_name(const std::string& from, const UploadNames& names, std::string& problem) {
  if (same_file(from, names.path)) return true;
  std::string beside = names.dir + "/.velcheck-" + std::to_string(getpid()) + "-" + names.dos_name;
  if (rename(from.c_str(), names.path.c_str()) == 0) return true;
  if (move_without_replacing(from, beside, problem) && rename(beside.c_str(), names.path.c_str()) == 0) return true;
  unlink(beside.c_str());
  problem = "cannot put the result back as " + escape_controls(names.path) + ": " + std::strerror(errno);
  return false;
}

void answer_passed(VelcheckAnswer& answer, const UploadNames& names, const PrivateDir& dir) {
  std::string result = only_file_in(dir.upload_dir);
  if (result.empty()) {
    answer.code = VELCHECK_NOT_CHECKED;
    answer.reasons.push_back(escape_controls(names.name) + " passed, but no single result was left; the file was left where it was");
    return;
  }
  std::string from = dir.upload_dir + "/" + result;
  std::string wanted = caller_name_for(result, names.dos_name, names.name);
  std::string placed = names.path, problem;
  bool ok = wanted == names.name ? place_same_name(from, names, problem)
                                 : place_new_name(from, names, wanted, dir, placed, problem);
  if (!ok) {
    answer.code = VELCHECK_NOT_CHECKED;
    answer.reasons.push_back(escape_controls(names.name) + " passed, but " + problem + "; the file was left where it was");
    return;
  }
  answer.code = VELCHECK_PASSED;
  answer.final_path = placed;
}

}  // namespace

void read_outcome(VelcheckAnswer& answer) {
  answer.verdict = std::string(final_verdict_word(final_verdict()));
  answer.kind = kind_name(run_state.archive_kind);
  answer.stages.integrity = integrity_result_word(run_state.integrity_result);
  answer.stages.virus = stage_result_word(run_state.virus_result);
  answer.stages.conversion = stage_result_word(run_state.conversion_result);
  answer.reasons = run_state.noted_reasons;
  answer.converted = run_state.conversion_result == RESULT_OK && run_state.final_result == RESULT_OK;
}

void place_result(VelcheckAnswer& answer, const UploadNames& names, const PrivateDir& dir) {
  FinalVerdict verdict = final_verdict();
  bool made = check_was_made();
  std::string name = escape_controls(names.name);
  std::string failed = name + " failed " + failed_stages();
  std::string unchecked = name + " could not be checked";
  switch (verdict) {
    case FinalVerdict::PASSED:
      answer_passed(answer, names, dir);
      return;
    case FinalVerdict::KEPT:
      answer.code = made ? VELCHECK_FAILED : VELCHECK_NOT_CHECKED;
      answer.reasons.push_back((made ? failed : unchecked) + " and was left where it was");
      return;
    case FinalVerdict::MOVED:
      unlink(names.path.c_str());
      answer.code = made ? VELCHECK_FAILED : VELCHECK_NOT_CHECKED;
      answer.final_path = run_state.held_path.empty() ? "" : host_path(run_state.held_path);
      answer.reasons.push_back(made ? failed + " and was moved to the board's holding directory"
                                    : unchecked + " and was held in the board's holding directory");
      return;
    case FinalVerdict::DELETED:
      unlink(names.path.c_str());
      answer.code = VELCHECK_FAILED;
      answer.final_path.clear();
      answer.reasons.push_back(failed + " and was deleted");
      return;
    default:
      answer.code = VELCHECK_NOT_CHECKED;
      answer.reasons.push_back(name + " could not be checked: its kind is not one the board handles; "
                               "the file was left where it was");
  }
}
