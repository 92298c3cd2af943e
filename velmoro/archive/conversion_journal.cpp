#include "velmoro/archive/conversion_journal.hpp"

#include <vector>

#include "platform/dos_path.hpp"
#include "platform/durable_file.hpp"
#include "platform/file_ops.hpp"
#include "platform/text_file.hpp"

namespace {

std::string g_journal_path = CONVERSION_JOURNAL;  // set by set_conversion_journal_path

// A journal larger than this was not written here.
constexpr size_t JOURNAL_MAX = 1024;
constexpr size_t JOURNAL_LINES = 5;

struct StageWord {
  ConversionStage stage;
  const char* word;
};

const StageWord STAGE_WORDS[] = {
    {ConversionStage::PACKING, "PACKING"},
    {ConversionStage::PACKED, "PACKED"},
};

const char* stage_word(ConversionStage stage) {
  for (const StageWord& row : STAGE_WORDS) {
    if (row.stage == stage) return row.word;
  }
  return "";
}

bool stage_from_word(const std::string& word, ConversionStage& stage) {
  for (const StageWord& row : STAGE_WORDS) {
    if (word == row.word) {
      stage = row.stage;
      return true;
    }
  }
  return false;
}

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  for (size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
    lines.push_back(text.substr(at, end - at));
  }
  if (at < text.size()) lines.push_back(text.substr(at));
  return lines;
}

// The directory line ends with a separator and holds no control character.
bool plausible_dir(const std::string& dir) {
  if (dir.empty() || (dir.back() != '\\' && dir.back() != '/')) return false;
  for (unsigned char c : dir) {
    if (c < 32 || c == 127) return false;
  }
  return true;
}

// Only names DOS could hold: nothing in them reaches outside the upload directory.
bool parse_journal(const std::string& text, ConversionJournal& journal) {
  std::vector<std::string> lines = split_lines(text);
  if (lines.size() != JOURNAL_LINES || !stage_from_word(lines[0], journal.stage)) return false;
  journal.upload_dir = lines[1];
  journal.name = lines[2];
  journal.current = lines[3];
  journal.new_name = lines[4];
  return plausible_dir(journal.upload_dir) && is_dos_name(journal.name) &&
         is_dos_name(journal.current) && is_dos_name(journal.new_name);
}

}  // namespace

const std::string& conversion_journal_path() { return g_journal_path; }

void set_conversion_journal_path(const std::string& dos_path) { g_journal_path = dos_path; }

bool write_conversion_journal(const ConversionJournal& journal) {
  std::string text = std::string(stage_word(journal.stage)) + "\n" + journal.upload_dir + "\n" +
                     journal.name + "\n" + journal.current + "\n" + journal.new_name + "\n";
  return replace_file_durably(conversion_journal_path(), text);
}

JournalRead read_conversion_journal(ConversionJournal& journal) {
  if (!path_exists(conversion_journal_path())) return JournalRead::NONE;
  std::string text;
  DosFile* file = file_open(conversion_journal_path(), "rb");
  if (!file) return JournalRead::DAMAGED;
  char buffer[JOURNAL_MAX + 1];
  size_t count = file_read(file, buffer, sizeof buffer);
  file_close(file);
  if (count > JOURNAL_MAX) return JournalRead::DAMAGED;
  text.assign(buffer, count);
  return parse_journal(text, journal) ? JournalRead::READ : JournalRead::DAMAGED;
}

bool remove_conversion_journal() {
  if (path_exists(conversion_journal_path())) delete_file(conversion_journal_path());
  return !path_exists(conversion_journal_path());
}
