#include "velmoro/report/message_rows.hpp"

std::string message(const std::string& text, int newlines) {
  return text + std::string(newlines, '\n');
}

std::string matching_messages(std::span<const MessageRow> rows, int code) {
  std::string text;
  for (const MessageRow& row : rows) {
    if (row.low <= code && code <= row.high) text += message(row.text, row.newlines);
  }
  return text;
}

std::string fill_in(const char* pattern, std::initializer_list<std::string> values) {
  std::string text;
  const std::string* next = values.begin();
  for (const char* p = pattern; *p; ++p) {
    if (*p != '%') {
      text += *p;
      continue;
    }
    if (p[1] == 'l') ++p;
    if (p[1] != '\0') ++p;
    // A value is inserted as it stands: a '%' in a caller's name is not a conversion.
    if (next != values.end()) text += *next++;
  }
  return text;
}
