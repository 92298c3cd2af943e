#include "velmoro/checks/gif_header.hpp"

#include <cstdint>
#include <cstring>
#include <string>

#include "platform/text_file.hpp"
#include "velmoro/state/run_state.hpp"

namespace {

constexpr size_t SIGNATURE_BYTES = 6;
constexpr unsigned COLOR_BITS_MASK = 0x07;

// A little-endian 16-bit word as the signed value it is kept in.
int16_t word_at(const unsigned char* bytes) {
  return static_cast<int16_t>(static_cast<uint16_t>(bytes[0] | bytes[1] << 8));
}

void forget_measures() {
  run_state.gif_signature.clear();
  run_state.gif_width = 0;
  run_state.gif_height = 0;
  run_state.gif_colors = 0;
}

}  // namespace

bool read_gif_header(DosFile* file) {
  unsigned char header[GIF_HEADER_BYTES];
  if (file_read(file, header, sizeof header) != sizeof header) {
    forget_measures();
    return false;
  }
  run_state.gif_signature.assign(reinterpret_cast<const char*>(header), SIGNATURE_BYTES);
  run_state.gif_width = word_at(header + 6);
  run_state.gif_height = word_at(header + 8);
  run_state.gif_colors = static_cast<int16_t>(2 << (header[10] & COLOR_BITS_MASK));
  return true;
}

bool has_giflite_marker(DosFile* file) {
  const size_t length = std::strlen(GIFLITE_MARKER);
  char bytes[8] = {};
  if (!file_seek(file, GIFLITE_OFFSET) || file_read(file, bytes, length) != length) return false;
  return std::memcmp(bytes, GIFLITE_MARKER, length) == 0;
}
