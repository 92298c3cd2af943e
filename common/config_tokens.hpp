#pragma once
// Reads the values of velmoro.cfg from its text the way the C library's scanning
// functions would: words, a whole line, and numbers in "%i", "%li" and "%u" notation.
#include <cstdint>
#include <string>

class ConfigTokens {
 public:
  explicit ConfigTokens(const std::string& text) : text_(text) {}
  // A word: leading white space skipped, then the word, then all white space after it.
  // Keeps at most width - 1 characters of the word. At the end of the text: unchanged.
  void read_word(std::string& field, int width);
  // At most taken characters up to and including a line end; the last one is dropped.
  void read_line(std::string& field, int taken);
  // "%i" into 16 bits, then white space skipped; no number: unchanged, text left in place.
  void read_int16(int16_t& field);
  // "%li" into 32 bits.
  void read_int32(int32_t& field);
  // "%u" into 16 bits (stored in a wider field).
  void read_year_unsigned16(int32_t& field);

 private:
  bool scan_integer(int base, uint64_t& magnitude, bool& negative);
  void skip_space();
  bool at_end() const { return pos_ >= text_.size(); }

  const std::string& text_;
  size_t pos_ = 0;
};
