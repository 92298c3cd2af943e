#include "velmoro/archive/conversion_recovery.hpp"

#include <string>

#include "platform/file_ops.hpp"
#include "velmoro/report/upload_list_rename.hpp"
#include "velmoro/tools/error_exit.hpp"

namespace {

std::string path_of(const ConversionJournal& journal, const std::string& name) {
  return journal.upload_dir + name;
}

bool remove_if_there(const std::string& path) { return !path_exists(path) || delete_file(path); }

// The complete archive takes the upload's place.
bool finish_packed(const ConversionJournal& journal) {
  std::string archive = path_of(journal, journal.new_name);
  std::string current = path_of(journal, journal.current);
  // Without its archive the upload is all there is: it is put back, never removed.
  if (!is_regular_file(archive)) {
    return journal.current == journal.name || !path_exists(current) ||
           rename_file(current, path_of(journal, journal.name));
  }
  if (journal.name != journal.new_name) rename_in_upload_list(journal.name, journal.new_name);
  return journal.current == journal.new_name || remove_if_there(current);
}

// The packer may have stopped half-way: its archive goes, the upload stays as it was.
bool undo_packing(const ConversionJournal& journal) {
  std::string current = path_of(journal, journal.current);
  // Until the upload was moved aside, the archive's name was still the upload's own.
  if (!path_exists(current) || journal.current == journal.new_name) return true;
  if (!remove_if_there(path_of(journal, journal.new_name))) return false;
  return journal.current == journal.name || rename_file(current, path_of(journal, journal.name));
}

// Said after settling: a packed conversion whose archive is gone (an error exit removed
// it, or the upload directory itself is gone) was undone, not finished.
std::string settled_line(const ConversionJournal& journal) {
  if (journal.stage == ConversionStage::PACKED && is_regular_file(path_of(journal, journal.new_name))) {
    return "Finished the conversion of " + journal.name + " to " + journal.new_name +
           " that an earlier run left unfinished.";
  }
  return "Undid the unfinished conversion of " + journal.name + " by an earlier run.";
}

}  // namespace

bool settle_conversion(const ConversionJournal& journal) {
  return journal.stage == ConversionStage::PACKED ? finish_packed(journal) : undo_packing(journal);
}

void settle_earlier_conversion() {
  ConversionJournal journal;
  JournalRead read = read_conversion_journal(journal);
  if (read == JournalRead::NONE) return;
  if (read == JournalRead::DAMAGED) {
    fail_start("ERROR: VELMORO.JNL is damaged!", "Check the upload directory, then delete it.", 4);
  }
  if (!settle_conversion(journal)) {
    fail_start("ERROR: Could not finish the conversion of " + journal.name + "!",
               "An earlier run left it unfinished; see VELMORO.JNL.", 4);
  }
  if (!remove_conversion_journal()) fail_start("ERROR: Could not delete VELMORO.JNL!", "", 3);
  log_error_line(settled_line(journal));
}
