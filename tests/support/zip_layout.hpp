#pragma once
// ZIP archives laid out field by field for the tests: extra fields, ZIP64 records and
// extra fields, volume numbers and bytes between members, each set on its own, so that
// one test shows one way a writer or an attacker lays an archive out. Data is stored, or
// deflated as one stored block; check sums are computed by the tests' own CRC.
#include <cstdint>
#include <string>
#include <vector>

constexpr uint64_t LAID_UNSET = ~0ULL;

struct LaidEntry {
  std::string name = "";
  std::string data = "";
  uint16_t method = 0;                  // 0 stored, 8 deflated
  std::string extra = "";               // extra fields besides the ZIP64 one, local and central alike
  bool zip64 = false;                   // sizes and offset marked, their values in a ZIP64 extra field
  uint64_t declared_size = LAID_UNSET;  // the original size the headers declare, when not the data's
  uint16_t disk = 0;                    // the volume the member starts on
  std::string gap = "";                 // bytes after its data
};

struct LaidArchive {
  std::vector<LaidEntry> entries = {};
  std::string lead = "";                // bytes ahead of the first member, counted in the offsets
  bool zip64_end = false;               // a ZIP64 end record and locator, the end record's fields marked
  uint64_t wide_entries = LAID_UNSET;   // the ZIP64 record's count, when not the entries'
  uint64_t end_entries = LAID_UNSET;    // the end record's count, when not marked or the entries'
  uint16_t end_disk = 0;                // the end record's volume numbers
  uint32_t locator_disks = 1;           // the volumes the locator counts
};

std::string zip_layout_bytes(const LaidArchive& archive);
// A Unicode path extra field for a member stored under stored_name; crc_error is added to
// the CRC-32 of the stored name it holds.
std::string unicode_path_extra(const std::string& stored_name, const std::string& path, uint32_t crc_error = 0);
