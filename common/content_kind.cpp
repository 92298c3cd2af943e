#include "common/content_kind.hpp"

#include <bzlib.h>
#include <lzma.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <vector>

namespace {

constexpr size_t TAR_BLOCK = 512;
constexpr size_t TAR_MAGIC_AT = 257;
constexpr size_t TAR_SUM_AT = 148;
constexpr size_t TAR_SUM_FIELD = 8;

struct Signature {
  ContentKind kind;
  const char* bytes;
  size_t size;
};

// Longest first where one signature starts another.
const Signature SIGNATURES[] = {
    {ContentKind::SEVEN_ZIP, "\x37\x7A\xBC\xAF\x27\x1C", 6},
    {ContentKind::RAR5, "Rar!\x1A\x07\x01\x00", 8},
    {ContentKind::RAR4, "Rar!\x1A\x07\x00", 7},
    {ContentKind::XZ, "\xFD" "7zXZ\x00", 6},
    {ContentKind::GZIP, "\x1F\x8B", 2},
};

struct PlacedSignature {
  ContentKind kind;
  size_t offset;
  const char* bytes;
  size_t size;
};

// The DOS archivers' signatures in the order tried; ARC's (a byte and a method number) is
// the weakest and is tried on its own, last.
const PlacedSignature DOS_SIGNATURES[] = {
    {ContentKind::ZIP, 0, "PK\x03\x04", 4},       {ContentKind::ZIP, 0, "PK\x05\x06", 4},
    {ContentKind::ARJ, 0, "\x60\xEA", 2},         {ContentKind::LZH, 2, "-lh", 3},
    {ContentKind::LZH, 2, "-lz", 3},              {ContentKind::ZOO, 20, "\xDC\xA7\xC4\xFD", 4},
    {ContentKind::GIF, 0, "GIF87a", 6},           {ContentKind::GIF, 0, "GIF89a", 6},
    {ContentKind::SQZ, 0, "HLSQZ", 5},            {ContentKind::TD0, 0, "TD\0", 3},
    {ContentKind::TD0, 0, "td\0", 3},            {ContentKind::DOS_PROGRAM, 0, "MZ", 2},
};

constexpr unsigned char ARC_MARK = 0x1A;
constexpr unsigned char ARC_LAST_METHOD = 11;

bool starts_with(std::span<const unsigned char> head, const char* bytes, size_t size) {
  return head.size() >= size && std::memcmp(head.data(), bytes, size) == 0;
}

bool is_bzip2(std::span<const unsigned char> head) {
  return starts_with(head, "BZh", 3) && head.size() > 3 && head[3] >= '1' && head[3] <= '9';
}

// An old tar header's check sum: octal digits, blanks or NULs around them, equal to the
// byte sum of the header with its own field counted as blanks.
bool tar_sum_adds_up(std::span<const unsigned char> block) {
  uint64_t stored = 0;
  bool digits = false;
  for (size_t i = TAR_SUM_AT; i < TAR_SUM_AT + TAR_SUM_FIELD; ++i) {
    unsigned char ch = block[i];
    if (ch >= '0' && ch <= '7') {
      stored = stored * 8 + (ch - '0');
      digits = true;
    } else if (ch != ' ' && ch != 0) {
      return false;
    }
  }
  uint64_t sum = 0;
  for (size_t i = 0; i < TAR_BLOCK; ++i) {
    bool in_field = i >= TAR_SUM_AT && i < TAR_SUM_AT + TAR_SUM_FIELD;
    sum += in_field ? ' ' : block[i];
  }
  return digits && block[0] != 0 && stored == sum;
}

using Inflate = size_t (*)(std::span<const unsigned char> in, unsigned char* out, size_t room);

size_t gunzip_start(std::span<const unsigned char> in, unsigned char* out, size_t room) {
  z_stream stream{};
  if (inflateInit2(&stream, 15 + 16) != Z_OK) return 0;
  stream.next_in = const_cast<Bytef*>(in.data());
  stream.avail_in = static_cast<uInt>(in.size());
  stream.next_out = out;
  stream.avail_out = static_cast<uInt>(room);
  inflate(&stream, Z_SYNC_FLUSH);
  size_t made = room - stream.avail_out;
  inflateEnd(&stream);
  return made;
}

size_t bunzip2_start(std::span<const unsigned char> in, unsigned char* out, size_t room) {
  bz_stream stream{};
  if (BZ2_bzDecompressInit(&stream, 0, 0) != BZ_OK) return 0;
  stream.next_in = reinterpret_cast<char*>(const_cast<unsigned char*>(in.data()));
  stream.avail_in = static_cast<unsigned>(in.size());
  stream.next_out = reinterpret_cast<char*>(out);
  stream.avail_out = static_cast<unsigned>(room);
  BZ2_bzDecompress(&stream);
  size_t made = room - stream.avail_out;
  BZ2_bzDecompressEnd(&stream);
  return made;
}

size_t unxz_start(std::span<const unsigned char> in, unsigned char* out, size_t room) {
  lzma_stream stream = LZMA_STREAM_INIT;
  // A memory limit of 64 MiB: a hostile header may ask for a dictionary of any size.
  if (lzma_stream_decoder(&stream, 64ULL << 20, 0) != LZMA_OK) return 0;
  stream.next_in = in.data();
  stream.avail_in = in.size();
  stream.next_out = out;
  stream.avail_out = room;
  // A block that fails to decode still leaves what it gave before the fault.
  bool failed = lzma_code(&stream, LZMA_RUN) == LZMA_MEM_ERROR;
  size_t made = failed ? 0 : room - stream.avail_out;
  lzma_end(&stream);
  return made;
}

struct Compressed {
  ContentKind alone;
  ContentKind with_tar;
  Inflate inflate;
};

const Compressed COMPRESSORS[] = {
    {ContentKind::GZIP, ContentKind::GZIP_TAR, gunzip_start},
    {ContentKind::BZIP2, ContentKind::BZIP2_TAR, bunzip2_start},
    {ContentKind::XZ, ContentKind::XZ_TAR, unxz_start},
};

ContentKind compressed_kind(ContentKind outer, std::span<const unsigned char> head) {
  for (const Compressed& row : COMPRESSORS) {
    if (row.alone != outer) continue;
    std::array<unsigned char, TAR_BLOCK> block{};
    size_t made = row.inflate(head, block.data(), block.size());
    return looks_like_tar_header(std::span<const unsigned char>(block.data(), made)) ? row.with_tar : outer;
  }
  return outer;
}

struct KindName {
  ContentKind kind;
  const char* name;
};

const KindName KIND_NAMES[] = {
    {ContentKind::UNKNOWN, "unknown"}, {ContentKind::SEVEN_ZIP, "7z"},      {ContentKind::RAR4, "RAR 4"},
    {ContentKind::RAR5, "RAR 5"},      {ContentKind::TAR, "tar"},           {ContentKind::GZIP_TAR, "tar.gz"},
    {ContentKind::BZIP2_TAR, "tar.bz2"}, {ContentKind::XZ_TAR, "tar.xz"},   {ContentKind::GZIP, "gzip"},
    {ContentKind::BZIP2, "bzip2"},     {ContentKind::XZ, "xz"},           {ContentKind::ZIP, "ZIP"},
    {ContentKind::ARJ, "ARJ"},         {ContentKind::LZH, "LZH"},          {ContentKind::ZOO, "ZOO"},
    {ContentKind::GIF, "GIF"},         {ContentKind::SQZ, "SQZ"},          {ContentKind::TD0, "Teledisk"},
    {ContentKind::ARC, "ARC"},         {ContentKind::DOS_PROGRAM, "DOS program"},
};

ContentKind dos_archiver_kind(std::span<const unsigned char> head) {
  for (const PlacedSignature& signature : DOS_SIGNATURES) {
    if (head.size() >= signature.offset + signature.size &&
        std::memcmp(head.data() + signature.offset, signature.bytes, signature.size) == 0) {
      return signature.kind;
    }
  }
  bool arc = head.size() >= 2 && head[0] == ARC_MARK && head[1] >= 1 && head[1] <= ARC_LAST_METHOD;
  return arc ? ContentKind::ARC : ContentKind::UNKNOWN;
}

}  // namespace

bool looks_like_tar_header(std::span<const unsigned char> block) {
  if (block.size() < TAR_BLOCK) return false;
  if (std::memcmp(block.data() + TAR_MAGIC_AT, "ustar", 5) == 0) return true;
  return tar_sum_adds_up(block);
}

ContentKind sniff_content_kind(std::span<const unsigned char> head) {
  head = head.first(std::min(head.size(), CONTENT_SNIFF_BYTES));
  for (const Signature& signature : SIGNATURES) {
    if (starts_with(head, signature.bytes, signature.size)) return compressed_kind(signature.kind, head);
  }
  if (is_bzip2(head)) return compressed_kind(ContentKind::BZIP2, head);
  return looks_like_tar_header(head) ? ContentKind::TAR : dos_archiver_kind(head);
}

ContentKind sniff_file_kind(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return ContentKind::UNKNOWN;
  std::vector<unsigned char> head(CONTENT_SNIFF_BYTES);
  file.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
  head.resize(static_cast<size_t>(file.gcount()));
  return sniff_content_kind(head);
}

const char* content_kind_name(ContentKind kind) {
  for (const KindName& row : KIND_NAMES) {
    if (row.kind == kind) return row.name;
  }
  return "unknown";
}
