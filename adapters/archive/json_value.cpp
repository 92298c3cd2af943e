#include "adapters/archive/json_value.hpp"

namespace adapters {

namespace {

struct JsonReader {
  std::string_view text;
  size_t at = 0;
  std::string error;
};

bool fail(JsonReader& reader, const char* why) {
  if (reader.error.empty()) reader.error = std::string(why) + " at byte " + std::to_string(reader.at);
  return false;
}

void skip_blanks(JsonReader& reader) {
  while (reader.at < reader.text.size()) {
    char ch = reader.text[reader.at];
    if (ch != ' ' && ch != '\t' && ch != '\n' && ch != '\r') return;
    ++reader.at;
  }
}

bool take(JsonReader& reader, char expected) {
  if (reader.at >= reader.text.size() || reader.text[reader.at] != expected) return false;
  ++reader.at;
  return true;
}

bool take_word(JsonReader& reader, std::string_view word) {
  if (reader.text.substr(reader.at, word.size()) != word) return fail(reader, "unknown word");
  reader.at += word.size();
  return true;
}

void put_utf8(std::string& out, uint32_t code) {
  if (code < 0x80) {
    out.push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (code >> 6)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (code >> 12)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (code >> 18)));
    out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

bool hex4(JsonReader& reader, uint32_t& code) {
  if (reader.text.size() - reader.at < 4) return fail(reader, "short \\u escape");
  code = 0;
  for (int i = 0; i < 4; ++i) {
    char ch = reader.text[reader.at++];
    int digit = ch >= '0' && ch <= '9' ? ch - '0' : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10
              : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10 : -1;
    if (digit < 0) return fail(reader, "bad \\u escape");
    code = code * 16 + static_cast<uint32_t>(digit);
  }
  return true;
}

// A \u escape, with the second half of a surrogate pair when the first calls for it.
bool unicode_escape(JsonReader& reader, std::string& out) {
  uint32_t code = 0;
  if (!hex4(reader, code)) return false;
  if (code >= 0xDC00 && code <= 0xDFFF) return fail(reader, "lone surrogate");
  if (code >= 0xD800 && code <= 0xDBFF) {
    uint32_t low = 0;
    if (!take(reader, '\\') || !take(reader, 'u') || !hex4(reader, low) || low < 0xDC00 || low > 0xDFFF) {
      return fail(reader, "lone surrogate");
    }
    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
  }
  put_utf8(out, code);
  return true;
}

const char SIMPLE_ESCAPES[][2] = {{'"', '"'}, {'\\', '\\'}, {'/', '/'}, {'b', '\b'},
                                  {'f', '\f'}, {'n', '\n'}, {'r', '\r'}, {'t', '\t'}};

bool escape(JsonReader& reader, std::string& out) {
  if (reader.at >= reader.text.size()) return fail(reader, "unterminated string");
  char ch = reader.text[reader.at++];
  if (ch == 'u') return unicode_escape(reader, out);
  for (const auto& row : SIMPLE_ESCAPES) {
    if (row[0] == ch) {
      out.push_back(row[1]);
      return true;
    }
  }
  return fail(reader, "bad escape");
}

bool string_value(JsonReader& reader, std::string& out) {
  if (!take(reader, '"')) return fail(reader, "string expected");
  for (;;) {
    if (reader.at >= reader.text.size()) return fail(reader, "unterminated string");
    char ch = reader.text[reader.at++];
    if (ch == '"') return true;
    if (static_cast<unsigned char>(ch) < 0x20) return fail(reader, "control character in a string");
    if (ch != '\\') {
      out.push_back(ch);
    } else if (!escape(reader, out)) {
      return false;
    }
  }
}

size_t digits(JsonReader& reader) {
  size_t start = reader.at;
  while (reader.at < reader.text.size() && reader.text[reader.at] >= '0' && reader.text[reader.at] <= '9') ++reader.at;
  return reader.at - start;
}

bool number_value(JsonReader& reader, std::string& out) {
  size_t start = reader.at;
  take(reader, '-');
  size_t whole = digits(reader);
  if (whole == 0 || (whole > 1 && reader.text[reader.at - whole] == '0')) return fail(reader, "bad number");
  if (take(reader, '.') && digits(reader) == 0) return fail(reader, "bad number");
  if (take(reader, 'e') || take(reader, 'E')) {
    if (!take(reader, '+')) take(reader, '-');
    if (digits(reader) == 0) return fail(reader, "bad number");
  }
  out = std::string(reader.text.substr(start, reader.at - start));
  return true;
}

bool value_at(JsonReader& reader, JsonValue& value, int depth);

// The items of an array or object after its opening bracket, up to its closing one.
bool items(JsonReader& reader, JsonValue& value, int depth, char close) {
  skip_blanks(reader);
  if (take(reader, close)) return true;
  for (;;) {
    skip_blanks(reader);
    if (value.kind == JsonKind::OBJECT) {
      if (!string_value(reader, value.names.emplace_back())) return false;
      skip_blanks(reader);
      if (!take(reader, ':')) return fail(reader, "':' expected");
    }
    if (!value_at(reader, value.items.emplace_back(), depth + 1)) return false;
    skip_blanks(reader);
    if (take(reader, close)) return true;
    if (!take(reader, ',')) return fail(reader, "',' expected");
  }
}

bool value_at(JsonReader& reader, JsonValue& value, int depth) {
  if (depth > JSON_MAX_DEPTH) return fail(reader, "nested too deeply");
  skip_blanks(reader);
  if (reader.at >= reader.text.size()) return fail(reader, "value expected");
  char ch = reader.text[reader.at];
  if (ch == '{' || ch == '[') {
    ++reader.at;
    value.kind = ch == '{' ? JsonKind::OBJECT : JsonKind::ARRAY;
    return items(reader, value, depth, ch == '{' ? '}' : ']');
  }
  if (ch == '"') {
    value.kind = JsonKind::STRING;
    return string_value(reader, value.text);
  }
  if (ch == 't' || ch == 'f') {
    value.kind = JsonKind::BOOLEAN;
    value.truth = ch == 't';
    return take_word(reader, value.truth ? "true" : "false");
  }
  if (ch == 'n') return take_word(reader, "null");
  value.kind = JsonKind::NUMBER;
  return number_value(reader, value.text);
}

}  // namespace

bool parse_json(std::string_view text, JsonValue& value, std::string& error) {
  JsonReader reader{text, 0, {}};
  value = JsonValue();
  bool parsed = value_at(reader, value, 0);
  skip_blanks(reader);
  if (parsed && reader.at != text.size()) parsed = fail(reader, "text after the value");
  error = reader.error;
  return parsed;
}

const JsonValue* json_field(const JsonValue& object, std::string_view name) {
  if (object.kind != JsonKind::OBJECT) return nullptr;
  for (size_t i = 0; i < object.names.size() && i < object.items.size(); ++i) {
    if (object.names[i] == name) return &object.items[i];
  }
  return nullptr;
}

bool json_unsigned(const JsonValue& value, uint64_t& number) {
  if (value.kind != JsonKind::NUMBER || value.text.empty()) return false;
  number = 0;
  for (char ch : value.text) {
    if (ch < '0' || ch > '9') return false;
    uint64_t digit = static_cast<uint64_t>(ch - '0');
    if (number > (UINT64_MAX - digit) / 10) return false;
    number = number * 10 + digit;
  }
  return true;
}

}  // namespace adapters
