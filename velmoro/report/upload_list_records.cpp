#include "velmoro/report/upload_list_records.hpp"

#include <algorithm>
#include <string_view>
#include <vector>

#include "common/config.hpp"
#include "platform/dos_path.hpp"
#include "platform/text_file.hpp"
#include "velmoro/tools/error_exit.hpp"

namespace {

// The list is read in blocks of whole records, about 64 KiB each.
constexpr long RECORDS_PER_BLOCK = 372;

char upper(unsigned char ch) {
  return static_cast<char>(ch >= 'a' && ch <= 'z' ? ch - 'a' + 'A' : ch);
}

// The name text ends at its first zero byte; the field's last byte is never part of it.
bool name_contains(const unsigned char* record, std::string_view wanted) {
  char text[NAME_TEXT_MAX];
  size_t length = 0;
  while (length < NAME_TEXT_MAX && record[length] != 0) {
    text[length] = upper(record[length]);
    ++length;
  }
  return std::string_view(text, length).find(wanted) != std::string_view::npos;
}

// How many records of a block of bytes have their whole name field in it.
long names_held(size_t bytes) {
  if (bytes < NAME_TEXT_SIZE) return 0;
  return static_cast<long>((bytes - NAME_TEXT_SIZE) / UPLOAD_LIST_RECORD_SIZE) + 1;
}

// The record count at the start of the file; a file too short to hold it has no records.
long read_entry_count(DosFile* list) {
  unsigned char head[UPLOAD_LIST_FIRST_RECORD];
  file_seek(list, 0);
  if (file_read(list, head, sizeof head) < sizeof head) return 0;
  return head[0] | head[1] << 8;
}

}  // namespace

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

long find_upload_record(DosFile* list, const std::string& name) {
  const std::string wanted = upper_ascii(name);
  long count = read_entry_count(list);
  std::vector<unsigned char> block(RECORDS_PER_BLOCK * UPLOAD_LIST_RECORD_SIZE);
  for (long first = 0; first < count; first += RECORDS_PER_BLOCK) {
    long announced = std::min(count - first, RECORDS_PER_BLOCK);
    size_t bytes = file_read(list, block.data(), announced * UPLOAD_LIST_RECORD_SIZE);
    long held = std::min(names_held(bytes), announced);
    for (long i = 0; i < held; ++i) {
      if (name_contains(block.data() + i * UPLOAD_LIST_RECORD_SIZE, wanted)) return first + i;
    }
    if (held < announced) return -1;
  }
  return -1;
}
