#include "velmoro/board/sdi_description.hpp"

#include <string>
#include <string_view>

#include "common/config.hpp"
#include "platform/dir_search.hpp"
#include "platform/text_file.hpp"
#include "velmoro/report/report_stages.hpp"
#include "velmoro/report/upload_list_records.hpp"
#include "velmoro/report/upload_list_search.hpp"
#include "velmoro/report/upload_report.hpp"
#include "velmoro/tools/error_exit.hpp"

namespace {

// Only a plain file at the top of the work directory counts; the name found is the one
// opened, so a link or directory unpacked under that name is never read.
bool find_desc_sdi(std::string& path) {
  DirSearch search;
  DirEntry entry;
  if (!find_first(config.work_dir + "\\desc.sdi", 0, search, entry)) return false;
  path = config.work_dir + "\\" + entry.name;
  return true;
}

// The first line of DESC.SDI, at most 60 characters; its bytes are taken as they are.
std::string read_description(const std::string& path) {
  DosFile* desc = file_open(path, "rt");
  if (!desc) fail_run("ERROR: Could not open DESC.SDI!", "Internal error!", 4);
  char text[DESCRIPTION_MAX];
  size_t got = file_read(desc, text, sizeof text);
  file_close(desc);
  std::string_view first_part(text, got);
  return std::string(first_part.substr(0, first_part.find('\n')));
}

// The length byte and the characters; the old text behind a shorter one stays.
void write_description(DosFile* list, long index, const std::string& description) {
  std::string bytes = static_cast<char>(description.size()) + description;
  file_seek(list, upload_record_offset(index) + DESCRIPTION_LENGTH_AT);
  file_write(list, bytes.data(), bytes.size());
}

void report_description(int code) {
  if (reports_on()) report_stage(STAGE_DESCRIPTION, code);
}

}  // namespace

void take_long_description(const std::string& name) {
  std::string desc_path;
  if (!find_desc_sdi(desc_path)) return;
  DosFile* list = open_upload_list();
  std::string description = read_description(desc_path);
  long index = find_upload_record(list, name);
  if (index >= 0) write_description(list, index, description);
  file_close(list);
  report_description(index >= 0 ? 1 : 0);
}
