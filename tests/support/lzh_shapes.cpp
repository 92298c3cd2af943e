#include "tests/support/lzh_shapes.hpp"

#include "adapters/archive/lh5_encode.hpp"
#include "tests/support/adapters_archives.hpp"

namespace {

constexpr uint32_t DOS_STAMP = 0x5A210000;  // 2025-01-01 00:00
constexpr uint32_t UNIX_STAMP = 1735689600;
constexpr uint8_t EXT_COMMON = 0x00;
constexpr uint8_t EXT_NAME = 0x01;

std::string le16(uint32_t value) { return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8 & 0xFF)}; }
std::string le32(uint32_t value) { return le16(value & 0xFFFF) + le16(value >> 16); }
std::string byte(uint32_t value) { return std::string(1, static_cast<char>(value & 0xFF)); }

std::string stored(const LzhShape& shape) {
  if (shape.method == "-lhd-") return "";
  return shape.method == "-lh5-" ? lh5_packed_data(shape.data) : shape.data;
}

uint16_t data_crc(const LzhShape& shape) { return shape.method == "-lhd-" ? 0 : test_crc16(shape.data); }
uint32_t original_size(const LzhShape& shape) {
  return shape.method == "-lhd-" ? 0 : static_cast<uint32_t>(shape.data.size());
}

// The extensions one after another, each followed by the size of the next (width 2 or 4);
// the first one's size comes before them, in the fixed part of the header.
std::string chain(const std::vector<LzhExtension>& extensions, size_t width) {
  std::string bytes;
  for (size_t i = 0; i < extensions.size(); ++i) {
    bytes += byte(extensions[i].type) + extensions[i].data;
    uint32_t next = i + 1 < extensions.size() ? static_cast<uint32_t>(extensions[i + 1].data.size() + 1 + width) : 0;
    bytes += width == 2 ? le16(next) : le32(next);
  }
  return bytes;
}

uint32_t first_size(const std::vector<LzhExtension>& extensions, size_t width) {
  return extensions.empty() ? 0 : static_cast<uint32_t>(extensions.front().data.size() + 1 + width);
}

std::string summed(const std::string& body) {
  unsigned sum = 0;
  for (unsigned char ch : body) sum += ch;
  return byte(body.size()) + byte(sum) + body;
}

}  // namespace

std::string lzh_level0(const LzhShape& shape) {
  std::string data = stored(shape);
  std::string body = shape.method + le32(data.size()) + le32(original_size(shape)) + le32(DOS_STAMP) + byte(0x20) +
                     byte(0) + byte(shape.name.size()) + shape.name + le16(data_crc(shape)) + shape.after_crc;
  return summed(body) + data;
}

std::string lzh_level1(const LzhShape& shape) {
  std::string data = stored(shape);
  std::string extensions = chain(shape.extensions, 2);
  std::string body = shape.method + le32(data.size() + extensions.size()) + le32(original_size(shape)) +
                     le32(DOS_STAMP) + byte(0x20) + byte(1) + byte(shape.name.size()) + shape.name +
                     le16(data_crc(shape)) + shape.os_id + le16(first_size(shape.extensions, 2));
  return summed(body) + extensions + data;
}

std::string lzh_level2(const LzhShape& shape) {
  std::string data = stored(shape);
  std::vector<LzhExtension> all;
  if (shape.common) all.push_back({EXT_COMMON, shape.common_crc ? le16(0) : ""});
  all.push_back({EXT_NAME, shape.name});
  all.insert(all.end(), shape.extensions.begin(), shape.extensions.end());
  std::string header = le16(0) + shape.method + le32(data.size()) + le32(original_size(shape)) + le32(UNIX_STAMP) +
                       byte(0x20) + byte(2) + le16(data_crc(shape)) + shape.os_id + le16(first_size(all, 2)) +
                       chain(all, 2);
  if ((header.size() & 0xFF) == 0) header += byte(0);  // LHa never writes a size of 256 * n
  header.replace(0, 2, le16(header.size()));
  if (shape.common && shape.common_crc) header.replace(27, 2, le16(test_crc16(header)));
  return header + data;
}

std::string lzh_level3(const LzhShape& shape) {
  std::string data = stored(shape);
  std::vector<LzhExtension> all = {{EXT_COMMON, le16(0)}, {EXT_NAME, shape.name}};
  std::string header = le16(4) + shape.method + le32(data.size()) + le32(original_size(shape)) + le32(UNIX_STAMP) +
                       byte(0x20) + byte(3) + le16(data_crc(shape)) + shape.os_id + le32(0) +
                       le32(first_size(all, 4)) + chain(all, 4);
  header.replace(24, 4, le32(header.size()));
  header.replace(33, 2, le16(test_crc16(header)));
  return header + data;
}

std::string lzh_end() { return byte(0); }

LzhExtension lzh_mode(uint16_t mode) { return {0x50, le16(mode)}; }

std::string lh5_packed_data(const std::string& data) {
  auto encoder = adapters::make_lh5_encoder();
  std::string out;
  adapters::lh5_encode(*encoder, reinterpret_cast<const uint8_t*>(data.data()), data.size(), out);
  adapters::lh5_finish(*encoder, out);
  return out;
}
