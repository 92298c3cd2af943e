#include "tests/support/gif_bytes.hpp"

#include <vector>

namespace {

constexpr int CLEAR_CODE = 4;  // for the smallest LZW code size, 2
constexpr int END_CODE = 5;
constexpr int CODE_BITS = 3;
constexpr int LARGEST_TABLE_BITS = 7;  // 2 << 7 = 256 colours
// Black, white, red and blue: the four colours of the smallest table.
const std::string FOUR_COLOURS("\x00\x00\x00\xFF\xFF\xFF\xFF\x00\x00\x00\x00\xFF", 12);

std::string le16(int value) { return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)}; }

// A table of the given size: the four colours, or a grey ramp for a larger table.
std::string colour_table(int size_bits) {
  int colours = 2 << size_bits;
  if (colours == 4) return FOUR_COLOURS;
  std::string table;
  for (int i = 0; i < colours; ++i) table += std::string(3, static_cast<char>(i * 255 / (colours - 1)));
  return table;
}

// LZW data that clears the table before every pixel, so every code keeps three bits.
std::string lzw_pixels(int pixels) {
  std::vector<int> codes;
  for (int i = 0; i < pixels; ++i) {
    codes.push_back(CLEAR_CODE);
    codes.push_back(i % 4);
  }
  codes.push_back(END_CODE);
  std::string bytes;
  unsigned bits = 0;
  int held = 0;
  for (int code : codes) {
    bits |= static_cast<unsigned>(code) << held;
    for (held += CODE_BITS; held >= 8; held -= 8, bits >>= 8) bytes += static_cast<char>(bits & 0xFF);
  }
  if (held > 0) bytes += static_cast<char>(bits & 0xFF);
  return bytes;
}

}  // namespace

std::string gif_header(int width, int height, const std::string& version, int colours) {
  int size_bits = 1;
  while ((2 << size_bits) < colours && size_bits < LARGEST_TABLE_BITS) ++size_bits;
  return version + le16(width) + le16(height) + static_cast<char>(0x90 | size_bits) + std::string("\x00\x00", 2) +
         colour_table(size_bits);
}

std::string sub_blocks(const std::string& data) {
  std::string blocks;
  for (size_t at = 0; at < data.size(); at += 255) {
    std::string part = data.substr(at, 255);
    blocks += static_cast<char>(part.size()) + part;
  }
  return blocks + std::string(1, '\0');
}

std::string gif_image(int width, int height, bool interlaced, int pixels) {
  std::string descriptor = "," + le16(0) + le16(0) + le16(width) + le16(height) + (interlaced ? "\x40" : std::string(1, '\0'));
  return descriptor + "\x02" + sub_blocks(lzw_pixels(pixels < 0 ? width * height : pixels));
}

std::string gif_picture(int width, int height, int colours) {
  return gif_header(width, height, "GIF89a", colours) + gif_image(width, height) + ";";
}
