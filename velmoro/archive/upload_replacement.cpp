#include "velmoro/archive/upload_replacement.hpp"

#include "common/archive_kinds.hpp"
#include "platform/durable_file.hpp"
#include "platform/file_ops.hpp"
#include "velmoro/archive/base_name.hpp"
#include "velmoro/archive/conversion_journal.hpp"
#include "velmoro/state/run_state.hpp"
#include "velmoro/report/upload_list_rename.hpp"
#include "velmoro/tools/dispose.hpp"
#include "velmoro/tools/error_exit.hpp"
#include "velmoro/tools/run_errors.hpp"
#include "velmoro/tools/tool_runner.hpp"

namespace {

// The packer's archive was there but could not be forced to the disk.
constexpr int ARCHIVE_NOT_SYNCED = -2;

std::function<void(ReplacementStep)> g_step_hook;  // set by set_replacement_step_hook

void step_done(ReplacementStep step) {
  if (g_step_hook) g_step_hook(step);
}

std::string upload_path(const std::string& name) { return run_state.upload_dir + name; }

void dispose_or_fail(const std::string& name, int force, const std::string& delete_error) {
  dispose_or_end_run(name, force, {delete_error.c_str(), "", 3});
}

// The new name belongs to another file: packing would add to it, so the upload goes.
int refuse_taken_target(const std::string& name, const std::string& delete_error) {
  dispose_or_fail(name, 1, delete_error);
  run_state.target_exists = TARGET_EXISTS;
  return PACKING_FAILED;
}

// An upload re-packed under its own name is moved out of the packer's way, so that a new
// archive is written rather than members added to the old one. "" when it cannot be moved.
std::string move_aside(const std::string& name) {
  std::string aside = base_name(name) + ASIDE_EXTENSION;
  return rename_file(upload_path(name), upload_path(aside)) ? aside : "";
}

// Gives the upload its own name again; the name it now has.
std::string put_back(const std::string& current, const std::string& name) {
  if (current == name || rename_file(upload_path(current), upload_path(name))) return name;
  return current;
}

// Why the packer failed, for the log; SQZ has no packer on this system at all.
std::string packing_failure_line(const std::string& name, const PackerCommand& packer,
                                 int status) {
  if (packer.kind == KIND_SQZ) {
    return "ERROR: SQZ archives cannot be made on this system; " + name +
           " was not converted.";
  }
  std::string why = status == 0                    ? "reported success but wrote no archive"
                    : status == ARCHIVE_NOT_SYNCED ? "wrote an archive that did not reach the disk"
                                                   : "ended with code " + std::to_string(status);
  return "ERROR: " + std::string(packer.tool_name) + " " + why + " packing " + name +
         "; it was not converted.";
}

// Once the journal is gone the conversion is over; a journal left behind would be replayed
// against the next upload of the same name.
void end_journal() {
  if (!remove_conversion_journal()) fail_run(RunErrorName::JOURNAL_NOT_DELETED);
}

// Written before the first change, so that a kill at any later point can be settled.
ConversionJournal start_journal(const std::string& name, const std::string& new_name) {
  ConversionJournal journal;
  journal.upload_dir = run_state.upload_dir;
  journal.name = name;
  journal.current = new_name == name ? base_name(name) + ASIDE_EXTENSION : name;
  journal.new_name = new_name;
  return journal;
}

// The packer failed: nothing of its work stays. The upload passed its checks, so it is
// kept as it was (held back when failures are kept) and its list record is unchanged.
int give_up(const std::string& archive, const std::string& current, const std::string& name,
            const PackerCommand& packer, int status, const std::string& delete_error) {
  if (path_exists(archive) && !delete_file(archive)) fail_run(delete_error, "", 3);
  std::string kept = put_back(current, name);
  log_error_line(packing_failure_line(name, packer, status));
  end_journal();
  hold_or_end_run(kept, {delete_error.c_str(), "", 3});
  if (status == 0) return NO_ARCHIVE_WRITTEN;
  return status > 0 ? status : PACKING_FAILED;
}

// Without its journal a conversion could not be settled after a kill, so none is begun.
// The upload passed its checks: it is held as after a packer failure.
int journal_refused(const std::string& name, const std::string& delete_error) {
  log_error_line("ERROR: Could not write VELMORO.JNL; " + name + " was not converted.");
  hold_or_end_run(name, {delete_error.c_str(), "", 3});
  return PACKING_FAILED;
}

}  // namespace

int pack_in_place_of_upload(const std::string& name, const PackerCommand& packer,
                            const std::string& files, bool from_work_dir,
                            const std::string& delete_error) {
  std::string new_name = base_name(name) + packer.extension;
  std::string archive = upload_path(new_name);
  bool own_name = new_name == name;
  if (!own_name && path_exists(archive)) return refuse_taken_target(name, delete_error);
  ConversionJournal journal = start_journal(name, new_name);
  if (!write_conversion_journal(journal)) return journal_refused(name, delete_error);
  step_done(ReplacementStep::JOURNAL_STARTED);
  std::string current = own_name ? move_aside(name) : name;
  if (current.empty()) {
    end_journal();
    dispose_or_fail(name, 0, delete_error);
    return PACKING_FAILED;
  }
  step_done(ReplacementStep::MOVED_ASIDE);
  int status = run_packer(packer, archive, files, from_work_dir);
  if (status == -1) {
    put_back(current, name);
    report_tool_failure(1, packer.tool_name);
  }
  if (status != 0 || !is_regular_file(archive)) {
    return give_up(archive, current, name, packer, status, delete_error);
  }
  step_done(ReplacementStep::PACKED);
  journal.stage = ConversionStage::PACKED;
  if (!sync_file(archive) || !write_conversion_journal(journal)) {
    return give_up(archive, current, name, packer, ARCHIVE_NOT_SYNCED, delete_error);
  }
  step_done(ReplacementStep::JOURNAL_PACKED);
  rename_in_upload_list(name, new_name);
  step_done(ReplacementStep::RECORD_RENAMED);
  dispose_or_fail(current, 1, delete_error);
  step_done(ReplacementStep::ORIGINAL_REMOVED);
  end_journal();
  return 0;
}

void set_replacement_step_hook(std::function<void(ReplacementStep)> hook) {
  g_step_hook = std::move(hook);
}
