#pragma once
// The journal of the conversion under way: written to the board directory before the
// conversion's first change on disk and removed after its last, so that a run killed in
// between leaves the next one enough to finish or undo it.
#include <string>

constexpr const char* CONVERSION_JOURNAL = "VELMORO.JNL";

// Where the journal is kept: CONVERSION_JOURNAL in the board directory, unless an
// in-process run that has an upload directory of its own keeps it there too.
const std::string& conversion_journal_path();
void set_conversion_journal_path(const std::string& dos_path);

enum class ConversionStage {
  PACKING,  // the packer may have written part of the new archive
  PACKED,   // the new archive is complete and on the disk
};

struct ConversionJournal {
  ConversionStage stage = ConversionStage::PACKING;
  std::string upload_dir;  // the upload directory, with its trailing separator
  std::string name;        // the upload's name, as its upload list record has it
  std::string current;     // where the upload lies meanwhile: name, or moved aside
  std::string new_name;    // the archive that takes its place
};

// Writes the journal so that it holds either its former contents or all of these.
bool write_conversion_journal(const ConversionJournal& journal);
enum class JournalRead { NONE, READ, DAMAGED };
// Reads the journal; DAMAGED when it is there but not one this program wrote.
JournalRead read_conversion_journal(ConversionJournal& journal);
// False when a journal is still there afterwards.
bool remove_conversion_journal();
