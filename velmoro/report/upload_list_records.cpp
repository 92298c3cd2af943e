#include "velmoro/report/upload_list_records.hpp"

#include <algorithm>
#include <string_view>
#include <vector>

#include "common/config.hpp"
#include "platform/dos_path.hpp"
#include "platform/text_file.hpp"
#include "velmoro/tools/error_exit.hpp"

namespace {

// Blocks of whole records whose size is a multiple of the 4 KiB the system reads in.
constexpr long RECORDS_PER_BLOCK = 512;
constexpr size_t BLOCK_BYTES = RECORDS_PER_BLOCK * UPLOAD_LIST_RECORD_SIZE;

char upper(unsigned char ch) {
  return static_cast<char>(ch >= 'a' && ch <= 'z' ? ch - 'a' + 'A' : ch);
}

// The name as searched for: upper case, and like any name ending at a zero byte.
std::string search_text(const std::string& name) {
  std::string text = upper_ascii(name);
  return text.substr(0, text.find('\0'));
}

// A zero byte ends the comparison as a mismatch, since the searched text holds none.
bool matches_at(const unsigned char* text, std::string_view wanted) {
  for (size_t i = 0; i < wanted.size(); ++i) {
    if (upper(text[i]) != wanted[i]) return false;
  }
  return true;
}

// The name text ends at its first zero byte and never takes in the field's last byte. It
// is compared in place, as this runs for every record of a long list.
bool name_contains(const unsigned char* name, std::string_view wanted) {
  if (wanted.empty()) return true;
  for (size_t start = 0; start + wanted.size() <= NAME_TEXT_MAX && name[start] != 0; ++start) {
    if (matches_at(name + start, wanted)) return true;
  }
  return false;
}

// How many records of a block of bytes have their whole name field in it.
long names_held(size_t bytes) {
  if (bytes < NAME_TEXT_SIZE) return 0;
  return static_cast<long>((bytes - NAME_TEXT_SIZE) / UPLOAD_LIST_RECORD_SIZE) + 1;
}

// The first of a block's records whose name matches, or -1.
long search_block(const unsigned char* records, long count, std::string_view wanted) {
  for (long i = 0; i < count; ++i) {
    if (name_contains(records + i * UPLOAD_LIST_RECORD_SIZE, wanted)) return i;
  }
  return -1;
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
  const std::string wanted = search_text(name);
  // The first read takes the count together with the first block; later blocks are read
  // in behind the count, so every read is a whole block.
  std::vector<unsigned char> buffer(UPLOAD_LIST_FIRST_RECORD + BLOCK_BYTES);
  unsigned char* records = buffer.data() + UPLOAD_LIST_FIRST_RECORD;
  file_seek(list, 0);
  size_t got = file_read(list, buffer.data(), buffer.size());
  if (got < static_cast<size_t>(UPLOAD_LIST_FIRST_RECORD)) return -1;
  long count = buffer[0] | buffer[1] << 8;
  size_t bytes = got - UPLOAD_LIST_FIRST_RECORD;
  for (long first = 0; first < count; first += RECORDS_PER_BLOCK) {
    if (first > 0) bytes = file_read(list, records, BLOCK_BYTES);
    long announced = std::min(count - first, RECORDS_PER_BLOCK);
    long held = std::min(names_held(bytes), announced);
    long found = search_block(records, held, wanted);
    if (found >= 0) return first + found;
    if (held < announced) return -1;
  }
  return -1;
}
