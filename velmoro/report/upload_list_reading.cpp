#include "velmoro/report/upload_list_reading.hpp"

#include "velmoro/report/upload_list_records.hpp"

namespace {

std::string text_field(const std::string& bytes, size_t at, size_t size) {
  std::string field = bytes.substr(at, size);
  return field.substr(0, field.find('\0'));
}

}  // namespace

std::vector<UploadListRecord> parse_upload_list(const std::string& bytes) {
  std::vector<UploadListRecord> records;
  if (bytes.size() < static_cast<size_t>(UPLOAD_LIST_FIRST_RECORD)) return records;
  long count = static_cast<unsigned char>(bytes[0]) | static_cast<unsigned char>(bytes[1]) << 8;
  for (long i = 0; i < count; ++i) {
    size_t start = upload_record_offset(i);
    if (start + UPLOAD_LIST_RECORD_SIZE > bytes.size()) break;
    size_t length = static_cast<unsigned char>(bytes[start + DESCRIPTION_LENGTH_AT]);
    if (length > static_cast<size_t>(DESCRIPTION_MAX)) length = DESCRIPTION_MAX;
    records.push_back({text_field(bytes, start, NAME_TEXT_SIZE),
                       bytes.substr(start + DESCRIPTION_LENGTH_AT + 1, length)});
  }
  return records;
}

std::string empty_upload_list() { return std::string(UPLOAD_LIST_FIRST_RECORD, '\0'); }
