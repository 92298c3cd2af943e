#include "demo/readers/readers.hpp"

#include <cstring>

#include "velmoro/report/upload_list_records.hpp"

namespace {

struct ColourCode {
  const char* code;
  const char* ansi;
};

const ColourCode COLOUR_CODES[] = {
    {"\\ye", "\x1b[0;93m"}, {"\\wh", "\x1b[0;97m"}, {"\\lg", "\x1b[0;92m"},
    {"\\lr", "\x1b[0;91m"}, {"\\gr", "\x1b[0;32m"}, {"\\bl", "\x1b[0;94m"},
    {"\\iv", "\x1b[7m"},    {"\\no", "\x1b[0m"},
};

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

std::string show_colour_codes(const std::string& text, bool colour) {
  std::string shown;
  for (size_t i = 0; i < text.size(); ++i) {
    const ColourCode* found = nullptr;
    for (const ColourCode& code : COLOUR_CODES) {
      if (text.compare(i, 3, code.code) == 0) found = &code;
    }
    if (!found) {
      shown += text[i];
      continue;
    }
    if (colour) shown += found->ansi;
    i += 2;
  }
  return shown + (colour ? "\x1b[0m" : "");
}
