#include "velmoro/report/upload_list_records.hpp"

#include "common/config.hpp"
#include "platform/text_file.hpp"
#include "velmoro/tools/error_exit.hpp"

long upload_record_offset(long index) {
  return UPLOAD_LIST_FIRST_RECORD + UPLOAD_LIST_RECORD_SIZE * index;
}

DosFile* open_upload_list() {
  DosFile* list = file_open(config.uplist_path, "r+b");
  if (!list) {
    fail_run("ERROR: Could not find or open UPLIST.BBS!", "Path may be incorrect in VELSETUP!", 4);
  }
  return list;
}
