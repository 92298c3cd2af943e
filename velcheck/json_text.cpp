#include "velcheck/json_text.hpp"

#include <cstdint>
#include <cstdio>

namespace {

constexpr const char* REPLACEMENT = "\xEF\xBF\xBD";

struct SequenceRule {
  uint8_t lead_min, lead_max;  // lead bytes of this length
  size_t length;
  uint8_t second_min, second_max;  // the second byte's range rules out overlongs and surrogates
};

const SequenceRule SEQUENCE_RULES[] = {
    {0xC2, 0xDF, 2, 0x80, 0xBF}, {0xE0, 0xE0, 3, 0xA0, 0xBF}, {0xE1, 0xEC, 3, 0x80, 0xBF},
    {0xED, 0xED, 3, 0x80, 0x9F}, {0xEE, 0xEF, 3, 0x80, 0xBF}, {0xF0, 0xF0, 4, 0x90, 0xBF},
    {0xF1, 0xF3, 4, 0x80, 0xBF}, {0xF4, 0xF4, 4, 0x80, 0x8F},
};

// The length of the well-formed sequence at text[at], 0 when there is none.
size_t sequence_length(std::string_view text, size_t at) {
  uint8_t lead = static_cast<uint8_t>(text[at]);
  for (const SequenceRule& rule : SEQUENCE_RULES) {
    if (lead < rule.lead_min || lead > rule.lead_max) continue;
    if (at + rule.length > text.size()) return 0;
    uint8_t second = static_cast<uint8_t>(text[at + 1]);
    if (second < rule.second_min || second > rule.second_max) return 0;
    for (size_t i = 2; i < rule.length; ++i) {
      if ((static_cast<uint8_t>(text[at + i]) & 0xC0) != 0x80) return 0;
    }
    return rule.length;
  }
  return 0;
}

void append_ascii(std::string& out, char c) {
  if (c == '"' || c == '\\') {
    out += '\\';
    out += c;
  } else if (static_cast<uint8_t>(c) < 0x20 || c == 0x7F) {
    char escaped[8];
    std::snprintf(escaped, sizeof escaped, "\\u%04X", static_cast<unsigned>(static_cast<uint8_t>(c)));
    out += escaped;
  } else {
    out += c;
  }
}

}  // namespace

std::string json_string(std::string_view text) {
  std::string out = "\"";
  for (size_t at = 0; at < text.size();) {
    if (static_cast<uint8_t>(text[at]) < 0x80) {
      append_ascii(out, text[at++]);
      continue;
    }
    size_t length = sequence_length(text, at);
    if (length == 0) {
      out += REPLACEMENT;
      ++at;
    } else {
      out.append(text.substr(at, length));
      at += length;
    }
  }
  return out + "\"";
}
