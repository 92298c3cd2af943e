#include "velmoro/report/upload_list_search.hpp"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/ascii_case.hpp"
#include "platform/text_file.hpp"
#include "velmoro/report/upload_list_records.hpp"

namespace {

constexpr size_t RECORD_BYTES = UPLOAD_LIST_RECORD_SIZE;
constexpr uint64_t EVERY_BYTE = 0x0101010101010101ull;
constexpr uint64_t HIGH_BITS = 0x8080808080808080ull;
constexpr uint64_t CASE_BITS = 0x2020202020202020ull;
// The quick test sees the name's first eight bytes: starts 0 to 6 with the next byte.
constexpr size_t QUICK_STARTS = 7;

// What the records' names are searched for, with a quick test that rules out most names.
struct SearchName {
  std::string text;     // upper case, ending like any name at a zero byte
  bool quick = false;   // every possible start lies within the quick test's reach
  uint64_t first = 0;   // the first character in every byte, case bit set
  uint64_t second = 0;  // the second character likewise
  uint64_t starts = 0;  // the high bit of each byte at which a match may start
};

char upper(unsigned char ch) {
  return static_cast<char>(ch >= 'a' && ch <= 'z' ? ch - 'a' + 'A' : ch);
}

SearchName search_name(const std::string& name) {
  SearchName wanted;
  std::string text = upper_ascii(name);
  wanted.text = text.substr(0, text.find('\0'));
  size_t length = wanted.text.size();
  if (length == 0 || length > static_cast<size_t>(NAME_TEXT_MAX)) return wanted;
  size_t starts = NAME_TEXT_MAX - length + 1;
  wanted.quick = starts <= QUICK_STARTS;
  if (!wanted.quick) return wanted;
  wanted.first = EVERY_BYTE * static_cast<unsigned char>(wanted.text[0] | 0x20);
  wanted.second = EVERY_BYTE * static_cast<unsigned char>(wanted.text[1] | 0x20);
  wanted.starts = HIGH_BITS & ((uint64_t{1} << (8 * starts)) - 1);
  return wanted;
}

// The high bit of every zero byte is set (and perhaps of bytes above one); none is missed.
uint64_t zero_bytes(uint64_t word) { return (word - EVERY_BYTE) & ~word & HIGH_BITS; }

// The name's first eight bytes, byte k in bits 8k to 8k + 7.
uint64_t first_eight(const unsigned char* name) {
  uint64_t word;
  std::memcpy(&word, name, sizeof word);
  if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
  return word;
}

// Setting the case bit keeps equal what is equal ignoring case, so a name without the
// first two characters side by side at a possible start cannot match.
bool may_match(const unsigned char* name, const SearchName& wanted) {
  uint64_t word = first_eight(name) | CASE_BITS;
  uint64_t first_at = zero_bytes(word ^ wanted.first);
  uint64_t second_after = zero_bytes(word ^ wanted.second) >> 8;
  return (first_at & second_after & wanted.starts) != 0;
}

// A zero byte in the text is a mismatch, since the searched text holds none.
bool matches_at(const unsigned char* text, std::string_view wanted) {
  for (size_t i = 0; i < wanted.size(); ++i) {
    if (upper(text[i]) != wanted[i]) return false;
  }
  return true;
}

// The name text ends at its first zero byte and never takes in the field's last byte.
bool name_contains(const unsigned char* name, const SearchName& wanted) {
  std::string_view text = wanted.text;
  if (text.empty()) return true;
  if (wanted.quick && !may_match(name, wanted)) return false;
  for (size_t start = 0; start + text.size() <= NAME_TEXT_MAX; ++start) {
    if (name[start] == 0) return false;
    if (matches_at(name + start, text)) return true;
  }
  return false;
}

// The list read front to back: the bytes from pos to end are records not yet looked at.
// Every read asks for a whole block, which the system hands over without copying it
// through the file's own buffer; a record cut at a block's end is carried into the next.
struct ListReader {
  DosFile* list;
  std::vector<unsigned char> buffer =
      std::vector<unsigned char>(RECORD_BYTES + UPLOAD_LIST_BLOCK_BYTES);
  size_t pos = 0;
  size_t end = 0;
  bool more = true;  // the last read filled its block, so the file may go on
};

void read_block(ListReader& reader, size_t kept) {
  size_t got = file_read(reader.list, reader.buffer.data() + kept, UPLOAD_LIST_BLOCK_BYTES);
  reader.end = kept + got;
  reader.more = got == UPLOAD_LIST_BLOCK_BYTES;
}

// Moves the cut record to the front and reads the next block behind it.
void read_on(ListReader& reader) {
  size_t kept = reader.end - reader.pos;
  std::memmove(reader.buffer.data(), reader.buffer.data() + reader.pos, kept);
  reader.pos = 0;
  read_block(reader, kept);
}

// The record count; a file too short to hold it holds no records.
long read_entry_count(ListReader& reader) {
  file_seek(reader.list, 0);
  read_block(reader, 0);
  if (reader.end < static_cast<size_t>(UPLOAD_LIST_FIRST_RECORD)) return 0;
  reader.pos = UPLOAD_LIST_FIRST_RECORD;
  return reader.buffer[0] | reader.buffer[1] << 8;
}

// A record counts only when the file holds the whole of it: a cut-off record at the end
// of a damaged list is never written into.
bool next_record_held(ListReader& reader) {
  if (reader.pos + RECORD_BYTES > reader.end && reader.more) read_on(reader);
  return reader.pos + RECORD_BYTES <= reader.end;
}

long records_at_hand(const ListReader& reader) {
  return static_cast<long>((reader.end - reader.pos) / RECORD_BYTES);
}

// The first of count records from a position whose name matches, or -1.
long search_records(const unsigned char* records, long count, const SearchName& wanted) {
  for (long i = 0; i < count; ++i) {
    if (name_contains(records + i * RECORD_BYTES, wanted)) return i;
  }
  return -1;
}

}  // namespace

long find_upload_record(DosFile* list, const std::string& name) {
  const SearchName wanted = search_name(name);
  ListReader reader{list};
  long count = read_entry_count(reader);
  for (long index = 0; index < count && next_record_held(reader);) {
    long run = std::min(count - index, records_at_hand(reader));
    long found = search_records(reader.buffer.data() + reader.pos, run, wanted);
    if (found >= 0) return index + found;
    index += run;
    reader.pos += run * RECORD_BYTES;
  }
  return -1;
}
