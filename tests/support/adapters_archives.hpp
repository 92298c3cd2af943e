#pragma once
// Archives built byte by byte for the adapters' tests, where no Debian tool makes them
// (LZH, ZOO, PAK, TD0) or where a tool would refuse to store a hostile member (ZIP, ARJ,
// ARC). Members are stored uncompressed; the check sums are computed here, apart from the
// adapters' own code.
#include <cstdint>
#include <string>
#include <vector>

struct TestMember {
  std::string name;  // the stored path
  std::string data;  // the content, or a link's target
  bool link = false; // a symbolic link (ZIP and LZH), a hard link (ARJ, as its Unix port stores one)
};

uint32_t test_crc32(const std::string& bytes);
uint16_t test_crc16(const std::string& bytes);

// A ZIP archive made on Unix (so links are links), with an optional archive comment.
std::string zip_bytes(const std::vector<TestMember>& members, const std::string& comment = "");
// The same archive with a link member TOOL.LNK to the first member added: PKUNZIP reads
// archives of plain files itself and leaves this one to unzip, for tests of the tool's faults.
std::string zip_bytes_for_unzip(const std::vector<TestMember>& members);
std::string arj_bytes(const std::vector<TestMember>& members);
// ARJ's file type of a Unix special member, and the kinds its "U" extended header names.
constexpr int ARJ_UNIX_SPECIAL = 6;
constexpr int ARJ_HARD_LINK = 1;
constexpr int ARJ_SYMBOLIC_LINK = 2;
// One ARJ member with a "U" extended header of the kind naming the target (the header as
// arj's Unix port writes it), of any file type; and an archive of members so made.
std::string arj_special_member(const std::string& name, const std::string& target, int file_type, int kind);
std::string arj_archive(const std::vector<std::string>& members);
// An LZH archive with headers of level 0, 1 or 2 (links need level 2). At level 1 a
// directory part of the name goes into an extended header.
std::string lzh_bytes(const std::vector<TestMember>& members, int level);
// An ARC archive; PAK archives made with ARC's methods have the same bytes.
std::string arc_bytes(const std::vector<TestMember>& members);
// One ustar entry (header and data padded to 512 bytes) of a type flag ('0' a file,
// '1' a hard link, '2' a symbolic link, '3' a character device, '5' a directory); and a tar
// archive of members (links symbolic), ended by its two empty blocks.
std::string tar_entry(const std::string& name, const std::string& data, char type = '0',
                      const std::string& link_target = "");
std::string tar_end();
std::string tar_bytes(const std::vector<TestMember>& members);
// A ZOO archive; a name with a directory part or longer than 8.3 gets a long-name entry.
std::string zoo_bytes(const std::vector<TestMember>& members);

// Teledisk images. A sector's data is encoded raw (0), as a repeated pair (1, the data
// must be one pair repeated) or run-length encoded (2, the data must be one 8-byte
// pattern repeated).
struct TestSector {
  int number;
  std::string data;
  int encoding = 0;
};

struct TestTrack {
  int cylinder;
  int head;
  std::vector<TestSector> sectors;
};

// The image: header ("TD", or "td" for advanced compression, which packs all that
// follows it), an optional comment block, the tracks and the end mark.
std::string td0_bytes(const std::vector<TestTrack>& tracks, const std::string& comment = "",
                      bool compressed = false);
// Offsets in an image made by td0_bytes with no comment: where the first track header
// starts, and where the data of its first sector starts.
constexpr size_t TD0_FIRST_TRACK = 12;
constexpr size_t TD0_FIRST_SECTOR_DATA = TD0_FIRST_TRACK + 4 + 6 + 3;
