#include "velmoro/report/upload_list_rename.hpp"

#include <string>

#include "platform/text_file.hpp"
#include "velmoro/report/upload_list_records.hpp"
#include "velmoro/report/upload_list_search.hpp"

namespace {

// A name shorter than the field ends with a zero, so that the board never reads the
// tail of a longer old name behind it. The field's 13th byte is never written.
void write_name(DosFile* list, long index, const std::string& new_name) {
  std::string text = new_name.substr(0, NAME_TEXT_MAX);
  if (text.size() < static_cast<size_t>(NAME_TEXT_MAX)) text += '\0';
  file_seek(list, upload_record_offset(index));
  file_write(list, text.data(), text.size());
}

}  // namespace

void rename_in_upload_list(const std::string& old_name, const std::string& new_name) {
  DosFile* list = open_upload_list();
  long index = find_upload_record(list, old_name);
  if (index >= 0) write_name(list, index, new_name);
  file_close(list);
}
