#include "demo/readers/sample_files.hpp"

#include <cstdint>

#include "velmoro/report/upload_list_records.hpp"

namespace {

void put16(std::string& out, unsigned value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
}

void put32(std::string& out, uint32_t value) {
  put16(out, value & 0xFFFF);
  put16(out, value >> 16);
}

// The CRC-16 of LZH members (polynomial 0xA001, reflected).
unsigned crc16(const std::string& bytes) {
  unsigned crc = 0;
  for (unsigned char byte : bytes) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
  }
  return crc;
}

// Packs LZW codes of a fixed width, least significant bit first, into GIF sub-blocks.
class CodeWriter {
 public:
  void put(unsigned code, int width) {
    bits_ |= static_cast<uint64_t>(code) << count_;
    count_ += width;
    while (count_ >= 8) {
      bytes_ += static_cast<char>(bits_ & 0xFF);
      bits_ >>= 8;
      count_ -= 8;
    }
  }
  std::string blocks() {
    if (count_ > 0) bytes_ += static_cast<char>(bits_ & 0xFF);
    std::string out;
    for (size_t at = 0; at < bytes_.size(); at += 255) {
      std::string block = bytes_.substr(at, 255);
      out += static_cast<char>(block.size());
      out += block;
    }
    return out + '\0';
  }

 private:
  uint64_t bits_ = 0;
  int count_ = 0;
  std::string bytes_;
};

}  // namespace

std::string sample_lzh(const std::vector<std::pair<std::string, std::string>>& members) {
  std::string archive;
  for (const auto& [name, data] : members) {
    std::string header = "-lh0-";
    put32(header, data.size());
    put32(header, data.size());
    put32(header, 0x21A00000);  // 1996-05-01 00:00 as a DOS date and time
    header += '\x20';           // archive attribute
    header += '\0';             // header level 0
    header += static_cast<char>(name.size());
    header += name;
    put16(header, crc16(data));
    unsigned sum = 0;
    for (unsigned char byte : header) sum += byte;
    archive += static_cast<char>(header.size());
    archive += static_cast<char>(sum & 0xFF);
    archive += header + data;
  }
  return archive + '\0';
}

std::string sample_gif(int width, int height, int bits) {
  int colours = 1 << bits;
  std::string gif = "GIF89a";
  put16(gif, width);
  put16(gif, height);
  gif += static_cast<char>(0xF0 | (bits - 1));
  gif += '\0';
  gif += '\0';
  for (int i = 0; i < colours; ++i) {
    gif += static_cast<char>(i * 255 / (colours - 1 ? colours - 1 : 1));
    gif += static_cast<char>(255 - i * 255 / (colours - 1 ? colours - 1 : 1));
    gif += static_cast<char>(128);
  }
  gif += ',';
  put16(gif, 0);
  put16(gif, 0);
  put16(gif, width);
  put16(gif, height);
  gif += '\0';
  int minimum = bits < 2 ? 2 : bits;
  gif += static_cast<char>(minimum);
  unsigned clear = 1u << minimum;
  int width_bits = minimum + 1;
  // A clear code before the table could grow keeps every code at one width.
  int run = static_cast<int>(clear) - 2;
  CodeWriter codes;
  long pixels = static_cast<long>(width) * height;
  for (long i = 0; i < pixels; ++i) {
    if (i % run == 0) codes.put(clear, width_bits);
    codes.put(static_cast<unsigned>((i / width + i % width) % colours), width_bits);
  }
  codes.put(clear + 1, width_bits);
  return gif + codes.blocks() + ';';
}

std::string sample_upload_list(const std::vector<std::pair<std::string, std::string>>& records) {
  std::string list(UPLOAD_LIST_FIRST_RECORD + records.size() * UPLOAD_LIST_RECORD_SIZE, '\0');
  list[0] = static_cast<char>(records.size() & 0xFF);
  list[1] = static_cast<char>(records.size() >> 8);
  for (size_t i = 0; i < records.size(); ++i) {
    const auto& [name, description] = records[i];
    long at = upload_record_offset(static_cast<long>(i));
    list.replace(at, std::min<size_t>(name.size(), NAME_TEXT_MAX), name.substr(0, NAME_TEXT_MAX));
    std::string text = description.substr(0, DESCRIPTION_MAX);
    list[at + DESCRIPTION_LENGTH_AT] = static_cast<char>(text.size());
    list.replace(at + DESCRIPTION_LENGTH_AT + 1, text.size(), text);
  }
  return list;
}
