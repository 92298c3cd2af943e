#include "adapters/archive/zoo_headers.hpp"

#include "adapters/archive/crc.hpp"

namespace adapters {

namespace {

constexpr char ARCHIVE_TEXT[] = "ZOO 2.10 Archive.\x1a";
constexpr size_t TEXT_FIELD = 20;
constexpr size_t NAME_FIELD = 13;
constexpr uint8_t ARCHIVE_MAJOR = 2;     // the version needed to change the archive
constexpr uint8_t ARCHIVE_MINOR = 0;
constexpr uint8_t ARCHIVE_HEADER_TYPE = 1;
constexpr uint8_t ENTRY_TYPE = 2;
constexpr uint8_t EXTRACT_MAJOR = 1;     // the version needed to unpack stored and LZW members
constexpr uint8_t EXTRACT_MINOR = 0;
constexpr uint8_t NO_TIME_ZONE = 127;
constexpr size_t VARIABLE_PART = ZOO_ENTRY_SIZE - 56;
constexpr size_t DIR_CRC_AT = 54;

void put8(std::string& bytes, uint32_t value) { bytes.push_back(static_cast<char>(value & 0xFF)); }

void put16(std::string& bytes, uint32_t value) {
  put8(bytes, value);
  put8(bytes, value >> 8);
}

void put32(std::string& bytes, uint32_t value) {
  put16(bytes, value & 0xFFFF);
  put16(bytes, value >> 16);
}

}  // namespace

std::string zoo_archive_header() {
  std::string bytes(ARCHIVE_TEXT);
  bytes.resize(TEXT_FIELD, '\0');
  put32(bytes, ZOO_ARCHIVE_TAG);
  put32(bytes, ZOO_ARCHIVE_HEADER_SIZE);
  put32(bytes, static_cast<uint32_t>(0) - static_cast<uint32_t>(ZOO_ARCHIVE_HEADER_SIZE));
  put8(bytes, ARCHIVE_MAJOR);
  put8(bytes, ARCHIVE_MINOR);
  put8(bytes, ARCHIVE_HEADER_TYPE);
  put32(bytes, 0);  // no archive comment
  put16(bytes, 0);
  put8(bytes, 0);   // no generations kept
  return bytes;
}

std::string zoo_entry_bytes(const ZooEntry& entry) {
  std::string bytes;
  bytes.reserve(ZOO_ENTRY_SIZE);
  put32(bytes, ZOO_ARCHIVE_TAG);
  put8(bytes, ENTRY_TYPE);
  put8(bytes, entry.method);
  put32(bytes, entry.next);
  put32(bytes, entry.offset);
  put16(bytes, entry.dos_date);
  put16(bytes, entry.dos_time);
  put16(bytes, entry.crc);
  put32(bytes, entry.original_size);
  put32(bytes, entry.packed_size);
  put8(bytes, EXTRACT_MAJOR);
  put8(bytes, EXTRACT_MINOR);
  put8(bytes, 0);   // not deleted
  put8(bytes, 0);   // structure
  put32(bytes, 0);  // no comment
  put16(bytes, 0);
  std::string name = entry.name.substr(0, NAME_FIELD - 1);
  name.resize(NAME_FIELD, '\0');
  bytes += name;
  put16(bytes, VARIABLE_PART);
  put8(bytes, NO_TIME_ZONE);
  put16(bytes, 0);  // the entry's CRC, filled in below
  put8(bytes, 0);   // no long name
  put8(bytes, 0);   // no directory
  put16(bytes, 0);  // made on MS-DOS
  put16(bytes, 0);  // no attributes (three bytes)
  put8(bytes, 0);
  put8(bytes, 0);   // no version flag
  put16(bytes, 0);  // version number
  uint16_t crc = crc16_arc(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  bytes[DIR_CRC_AT] = static_cast<char>(crc & 0xFF);
  bytes[DIR_CRC_AT + 1] = static_cast<char>(crc >> 8);
  return bytes;
}

}  // namespace adapters
