#include "tests/support/zip_layout.hpp"

#include "tests/support/adapters_archives.hpp"

namespace {

constexpr uint32_t MARKED_32 = 0xFFFFFFFFu;

std::string le16(uint64_t value) { return {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)}; }
std::string le32(uint64_t value) { return le16(value & 0xFFFF) + le16((value >> 16) & 0xFFFF); }
std::string le64(uint64_t value) { return le32(value & MARKED_32) + le32(value >> 32); }

std::string extra_field(uint16_t id, const std::string& data) { return le16(id) + le16(data.size()) + data; }

std::string packed_of(const LaidEntry& entry) {
  if (entry.method != 8) return entry.data;
  return std::string(1, '\x01') + le16(entry.data.size()) + le16(~entry.data.size() & 0xFFFF) + entry.data;
}

struct Laid {
  std::string locals;
  std::string central;
};

void lay_entry(const LaidEntry& entry, Laid& laid) {
  std::string packed = packed_of(entry);
  uint64_t size = entry.declared_size == LAID_UNSET ? entry.data.size() : entry.declared_size;
  uint64_t offset = laid.locals.size();
  uint16_t version = entry.zip64 ? 45 : 20;
  auto fixed = [&](uint64_t wide_or_not) {
    return le16(0) + le16(entry.method) + le16(0) + le16(0x1ECF) + le32(test_crc32(entry.data)) +
           le32(entry.zip64 ? MARKED_32 : packed.size()) + le32(entry.zip64 ? MARKED_32 : size) +
           le16(entry.name.size()) + le16(wide_or_not);
  };
  std::string local_extra = (entry.zip64 ? extra_field(1, le64(size) + le64(packed.size())) : "") + entry.extra;
  std::string central_extra =
      (entry.zip64 ? extra_field(1, le64(size) + le64(packed.size()) + le64(offset)) : "") + entry.extra;
  laid.central += "PK\x01\x02" + le16(0x0014) + le16(version) + fixed(central_extra.size()) + le16(0) +
                  le16(entry.disk) + le16(0) + le32(0x20) + le32(entry.zip64 ? MARKED_32 : offset) + entry.name +
                  central_extra;
  laid.locals += "PK\x03\x04" + le16(version) + fixed(local_extra.size()) + entry.name + local_extra + packed + entry.gap;
}

}  // namespace

std::string zip_layout_bytes(const LaidArchive& archive) {
  Laid laid;
  laid.locals = archive.lead;
  for (const LaidEntry& entry : archive.entries) lay_entry(entry, laid);
  uint64_t count = archive.entries.size();
  uint64_t start = laid.locals.size(), size = laid.central.size();
  std::string ends;
  if (archive.zip64_end) {
    uint64_t wide = archive.wide_entries == LAID_UNSET ? count : archive.wide_entries;
    ends += "PK\x06\x06" + le64(44) + le16(45) + le16(45) + le32(0) + le32(0) + le64(wide) + le64(wide) +
            le64(size) + le64(start);
    ends += "PK\x06\x07" + le32(0) + le64(start + size) + le32(archive.locator_disks);
  }
  uint64_t listed = archive.zip64_end ? 0xFFFF : count;
  if (archive.end_entries != LAID_UNSET) listed = archive.end_entries;
  ends += "PK\x05\x06" + le16(archive.end_disk) + le16(archive.end_disk) + le16(listed) + le16(listed) +
          le32(archive.zip64_end ? MARKED_32 : size) + le32(archive.zip64_end ? MARKED_32 : start) + le16(0);
  return laid.locals + laid.central + ends;
}

std::string unicode_path_extra(const std::string& stored_name, const std::string& path, uint32_t crc_error) {
  return extra_field(0x7075, std::string(1, '\x01') + le32(test_crc32(stored_name) + crc_error) + path);
}
