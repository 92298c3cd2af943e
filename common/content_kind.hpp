#pragma once
// The kind of an uploaded file told from its first bytes, never from its name: the
// archive formats of today's uploads and the single-file compressors, with a compressed
// tar told apart from a lone compressed file by the start of what it unpacks to; then the
// formats of the board's DOS archivers, whose signatures are weaker and so come second.
#include <cstddef>
#include <span>
#include <string>

enum class ContentKind {
  UNKNOWN,
  SEVEN_ZIP,   // 37 7A BC AF 27 1C
  RAR4,        // "Rar!" 1A 07 00
  RAR5,        // "Rar!" 1A 07 01 00
  TAR,         // "ustar" at 257, or an old header whose check sum adds up
  GZIP_TAR,
  BZIP2_TAR,
  XZ_TAR,
  GZIP,        // 1F 8B, holding anything but a tar
  BZIP2,       // "BZh" and a block size digit
  XZ,          // FD "7zXZ" 00
  // The DOS archivers' formats, told only when none of the above is.
  ZIP,         // "PK" 03 04, or "PK" 05 06 for an empty one
  ARJ,         // 60 EA
  LZH,         // "-lh" or "-lz" at 2
  ZOO,         // DC A7 C4 FD at 20
  GIF,         // "GIF87a", "GIF89a"
  SQZ,         // "HLSQZ"
  TD0,         // "TD" 00 or "td" 00
  ARC,         // 1A and a method 1-11 (also PAK's and SDN's bytes)
  DOS_PROGRAM, // "MZ": a program, possibly a self-extractor
};

// How many leading bytes the sniffing looks at: enough for a compressor's first block to
// give the 512 bytes of a tar header.
constexpr size_t CONTENT_SNIFF_BYTES = 64 * 1024;

// The kind of the content that starts with head (at most CONTENT_SNIFF_BYTES are read).
ContentKind sniff_content_kind(std::span<const unsigned char> head);
// True when the block is a tar header: the ustar magic, or a check sum that adds up.
bool looks_like_tar_header(std::span<const unsigned char> block);
// The kind of the file's content; UNKNOWN also when it cannot be read.
ContentKind sniff_file_kind(const std::string& path);
// A short name of the kind for messages ("7z", "tar.gz", "RAR 5").
const char* content_kind_name(ContentKind kind);
