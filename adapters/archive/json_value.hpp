#pragma once
// A small reader of JSON text, for the listings tools print: the whole text into a tree of
// values, strings decoded to UTF-8, numbers kept as written. The text is hostile (it holds
// an archive's names): nesting is bounded and anything malformed is refused.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace adapters {

enum class JsonKind { NUL, BOOLEAN, NUMBER, STRING, ARRAY, OBJECT };

struct JsonValue {
  JsonKind kind = JsonKind::NUL;
  bool truth = false;              // a boolean's value
  std::string text;                // a string's UTF-8 bytes, or a number as written
  std::vector<JsonValue> items;    // an array's values, or an object's values
  std::vector<std::string> names;  // an object's names, one for each of its items
};

constexpr int JSON_MAX_DEPTH = 64;

// Parses the whole text (blanks around the value allowed) into value; false with the
// reason in error for malformed text, a lone surrogate, or nesting deeper than JSON_MAX_DEPTH.
bool parse_json(std::string_view text, JsonValue& value, std::string& error);
// The first of an object's values with that name; nullptr when it has none or is no object.
const JsonValue* json_field(const JsonValue& object, std::string_view name);
// A number that is a whole number from 0 to 2^64 - 1, written with digits only.
bool json_unsigned(const JsonValue& value, uint64_t& number);

}  // namespace adapters
