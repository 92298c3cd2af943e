#include "adapters/archive/read_tar_headers.hpp"

#include <bzlib.h>
#include <lzma.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <string_view>
#include <vector>

namespace adapters {

namespace {

constexpr size_t BLOCK = 512;
constexpr size_t IN_CHUNK = 64 * 1024;
constexpr uint64_t XZ_MEMORY = 64ULL << 20;  // a hostile header may ask for any dictionary
constexpr uint64_t META_MOST = 1 << 20;      // the most a long name or pax header may hold

// The tar stream, decompressed as it is read.
struct TarStream {
  std::ifstream file;
  TarPacking packing = TarPacking::PLAIN;
  z_stream gz{};
  bz_stream bz{};
  lzma_stream xz = LZMA_STREAM_INIT;
  bool ready = false;   // the decoder was set up (and must be ended)
  bool failed = false;  // the file or the decoder failed
  bool ended = false;   // the stream ended
  std::vector<unsigned char> in = std::vector<unsigned char>(IN_CHUNK);
  size_t in_at = 0, in_size = 0;
  bool file_done = false;
  uint64_t produced = 0;
};

bool start_decoder(TarStream& stream) {
  switch (stream.packing) {
    case TarPacking::GZIP: stream.ready = inflateInit2(&stream.gz, 15 + 16) == Z_OK; break;
    case TarPacking::BZIP2: stream.ready = BZ2_bzDecompressInit(&stream.bz, 0, 0) == BZ_OK; break;
    case TarPacking::XZ:
      stream.ready = lzma_stream_decoder(&stream.xz, XZ_MEMORY, LZMA_CONCATENATED) == LZMA_OK;
      break;
    default: stream.ready = true; break;
  }
  return stream.ready;
}

void end_decoder(TarStream& stream) {
  if (!stream.ready) return;
  if (stream.packing == TarPacking::GZIP) inflateEnd(&stream.gz);
  if (stream.packing == TarPacking::BZIP2) BZ2_bzDecompressEnd(&stream.bz);
  if (stream.packing == TarPacking::XZ) lzma_end(&stream.xz);
  stream.ready = false;
}

bool fill_input(TarStream& stream) {
  if (stream.in_at < stream.in_size) return true;
  if (stream.file_done) return false;
  stream.file.read(reinterpret_cast<char*>(stream.in.data()), static_cast<std::streamsize>(stream.in.size()));
  stream.in_size = static_cast<size_t>(stream.file.gcount());
  stream.in_at = 0;
  if (stream.file.bad()) stream.failed = true;
  if (!stream.file) stream.file_done = true;
  return stream.in_size > 0;
}

// One gzip member after another, as gzip reads them.
size_t gunzip_some(TarStream& stream, unsigned char* out, size_t room) {
  z_stream& gz = stream.gz;
  gz.next_in = stream.in.data() + stream.in_at;
  gz.avail_in = static_cast<uInt>(stream.in_size - stream.in_at);
  gz.next_out = out;
  gz.avail_out = static_cast<uInt>(room);
  int result = inflate(&gz, Z_NO_FLUSH);
  stream.in_at = stream.in_size - gz.avail_in;
  if (result == Z_STREAM_END) {
    if (fill_input(stream)) {
      inflateReset(&gz);
    } else {
      stream.ended = true;
    }
  } else if (result != Z_OK && result != Z_BUF_ERROR) {
    stream.failed = true;
  }
  return room - gz.avail_out;
}

size_t bunzip2_some(TarStream& stream, unsigned char* out, size_t room) {
  bz_stream& bz = stream.bz;
  bz.next_in = reinterpret_cast<char*>(stream.in.data() + stream.in_at);
  bz.avail_in = static_cast<unsigned>(stream.in_size - stream.in_at);
  bz.next_out = reinterpret_cast<char*>(out);
  bz.avail_out = static_cast<unsigned>(room);
  int result = BZ2_bzDecompress(&bz);
  stream.in_at = stream.in_size - bz.avail_in;
  size_t made = room - bz.avail_out;
  if (result == BZ_STREAM_END) {
    end_decoder(stream);
    if (fill_input(stream)) {
      stream.bz = bz_stream{};
      if (!start_decoder(stream)) stream.failed = true;
    } else {
      stream.ended = true;
    }
  } else if (result != BZ_OK) {
    stream.failed = true;
  }
  return made;
}

size_t unxz_some(TarStream& stream, unsigned char* out, size_t room) {
  lzma_stream& xz = stream.xz;
  xz.next_in = stream.in.data() + stream.in_at;
  xz.avail_in = stream.in_size - stream.in_at;
  xz.next_out = out;
  xz.avail_out = room;
  lzma_ret result = lzma_code(&xz, stream.file_done && xz.avail_in == 0 ? LZMA_FINISH : LZMA_RUN);
  stream.in_at = stream.in_size - xz.avail_in;
  if (result == LZMA_STREAM_END) stream.ended = true;
  if (result != LZMA_OK && result != LZMA_STREAM_END && result != LZMA_BUF_ERROR) stream.failed = true;
  return room - xz.avail_out;
}

// Up to room bytes of the tar stream; 0 at its end or on a failure.
size_t decode_some(TarStream& stream, unsigned char* out, size_t room) {
  for (;;) {
    if (stream.ended || stream.failed) return 0;
    bool have_input = fill_input(stream);
    if (stream.packing == TarPacking::PLAIN) {
      if (!have_input) return 0;
      size_t made = std::min(room, stream.in_size - stream.in_at);
      std::memcpy(out, stream.in.data() + stream.in_at, made);
      stream.in_at += made;
      return made;
    }
    // Without input the decoder may still hold output, or say that the stream was cut.
    size_t made = stream.packing == TarPacking::GZIP    ? gunzip_some(stream, out, room)
                  : stream.packing == TarPacking::BZIP2 ? bunzip2_some(stream, out, room)
                                                        : unxz_some(stream, out, room);
    if (made > 0) return made;
    if (!have_input && !stream.ended) {
      stream.failed = true;  // cut short inside the compressed stream
      return 0;
    }
  }
}

// Exactly size bytes into out (nullptr: skipped); false when the stream ends before.
bool read_exact(TarStream& stream, unsigned char* out, uint64_t size, uint64_t most) {
  std::array<unsigned char, IN_CHUNK> scratch;
  while (size > 0) {
    size_t want = static_cast<size_t>(std::min<uint64_t>(size, IN_CHUNK));
    size_t made = decode_some(stream, out != nullptr ? out : scratch.data(), want);
    if (made == 0) return false;
    stream.produced += made;
    if (stream.produced > most) return false;
    if (out != nullptr) out += made;
    size -= made;
  }
  return true;
}

uint64_t padded(uint64_t size) { return size + (BLOCK - size % BLOCK) % BLOCK; }

bool all_zero(const unsigned char* block) {
  return std::all_of(block, block + BLOCK, [](unsigned char ch) { return ch == 0; });
}

// The bytes of a field up to its first NUL.
std::string field_text(const unsigned char* block, size_t at, size_t size) {
  const char* start = reinterpret_cast<const char*>(block + at);
  return std::string(start, strnlen(start, size));
}

// An octal number, blanks and NULs around it; or base-256 with the top bit set.
bool numeric_field(const unsigned char* block, size_t at, size_t size, uint64_t& number) {
  number = 0;
  if (block[at] & 0x80) {
    if (block[at] != 0x80) return false;  // negative, or too large for us
    for (size_t i = at + 1; i < at + size; ++i) {
      if (number >> 56) return false;
      number = (number << 8) | block[i];
    }
    return true;
  }
  size_t i = at, end = at + size;
  while (i < end && block[i] == ' ') ++i;
  bool digits = false;
  for (; i < end && block[i] >= '0' && block[i] <= '7'; ++i, digits = true) {
    if (number >> 60) return false;
    number = number * 8 + (block[i] - '0');
  }
  for (; i < end; ++i) {
    if (block[i] != ' ' && block[i] != 0) return false;
  }
  return digits;
}

// The check sum as tar takes it: the header's bytes with its own field as blanks, summed
// unsigned (or signed, as some old writers did).
bool sum_adds_up(const unsigned char* block) {
  uint64_t stored = 0;
  if (!numeric_field(block, 148, 8, stored)) return false;
  int64_t plain = 0, sign = 0;
  for (size_t i = 0; i < BLOCK; ++i) {
    unsigned char ch = i >= 148 && i < 156 ? ' ' : block[i];
    plain += ch;
    sign += static_cast<signed char>(ch);
  }
  return stored == static_cast<uint64_t>(plain) || static_cast<int64_t>(stored) == sign;
}

// What the next header's own fields give way to: a GNU long name or link, a pax header's.
struct Pending {
  bool has_name = false, has_link = false, has_size = false;
  std::string name, link;
  uint64_t size = 0;
};

// "LENGTH key=value\n" records; false for one that is not such a record.
bool read_pax(std::string_view data, bool global, Pending& pending, std::string& problem) {
  while (!data.empty()) {
    size_t space = data.find(' ');
    uint64_t length = 0;
    if (space == std::string_view::npos || space == 0 || space > 20) return false;
    for (char ch : data.substr(0, space)) {
      if (ch < '0' || ch > '9') return false;
      length = length * 10 + static_cast<uint64_t>(ch - '0');
    }
    if (length <= space + 1 || length > data.size() || data[length - 1] != '\n') return false;
    std::string_view record = data.substr(space + 1, length - space - 2);
    data.remove_prefix(length);
    size_t equals = record.find('=');
    if (equals == std::string_view::npos) return false;
    std::string_view key = record.substr(0, equals), value = record.substr(equals + 1);
    bool names = key == "path" || key == "linkpath" || key == "size";
    if (key.substr(0, 11) == "GNU.sparse." || (global && names)) {
      problem = "a pax header this reader does not follow";
      return false;
    }
    if (key == "path") {
      pending.has_name = true;
      pending.name = std::string(value);
    }
    if (key == "linkpath") {
      pending.has_link = true;
      pending.link = std::string(value);
    }
    if (key == "size") {
      if (value.empty() || value.size() > 19 || value.find_first_not_of("0123456789") != std::string_view::npos)
        return false;
      pending.has_size = true;
      pending.size = 0;
      for (char ch : value) pending.size = pending.size * 10 + static_cast<uint64_t>(ch - '0');
    }
  }
  return true;
}

enum class Step { MEMBER, META, END, NOT_READ };

struct TypeRow {
  char flag;
  MemberKind kind;
};

// The header types that make an entry; '0', NUL and '7' (contiguous) are files.
const TypeRow TYPE_ROWS[] = {
    {'0', MemberKind::FILE},    {'\0', MemberKind::FILE},   {'7', MemberKind::FILE},
    {'1', MemberKind::SPECIAL}, {'2', MemberKind::LINK},    {'3', MemberKind::SPECIAL},
    {'4', MemberKind::SPECIAL}, {'5', MemberKind::DIRECTORY}, {'6', MemberKind::SPECIAL},
};

const TypeRow* type_row(char flag) {
  for (const TypeRow& row : TYPE_ROWS) {
    if (row.flag == flag) return &row;
  }
  return nullptr;
}

// A meta header's data: the long name or link, or the pax records, into pending.
Step read_meta(TarStream& stream, char flag, uint64_t size, uint64_t most, Pending& pending, std::string& problem) {
  if (size > META_MOST) {
    problem = "a long name or pax header of " + std::to_string(size) + " bytes";
    return Step::NOT_READ;
  }
  std::vector<unsigned char> data(static_cast<size_t>(padded(size)));
  if (!read_exact(stream, data.data(), data.size(), most)) return Step::NOT_READ;
  std::string text(reinterpret_cast<const char*>(data.data()), static_cast<size_t>(size));
  if (flag == 'L' || flag == 'K') {
    std::string& target = flag == 'L' ? pending.name : pending.link;
    target = text.substr(0, text.find('\0'));
    (flag == 'L' ? pending.has_name : pending.has_link) = true;
    return Step::META;
  }
  return read_pax(text, flag == 'g', pending, problem) ? Step::META : Step::NOT_READ;
}

// The entry whose header is in block, its data skipped.
Step read_entry(TarStream& stream, const unsigned char* block, uint64_t most, Pending& pending, Member& member,
                std::string& problem) {
  uint64_t size = 0;
  if (!sum_adds_up(block) || !numeric_field(block, 124, 12, size)) {
    problem = "a header whose check sum or size does not read";
    return Step::NOT_READ;
  }
  char flag = static_cast<char>(block[156]);
  if (flag == 'L' || flag == 'K' || flag == 'x' || flag == 'g')
    return read_meta(stream, flag, size, most, pending, problem);
  const TypeRow* row = type_row(flag);
  if (row == nullptr) {
    problem = std::string("a header of type ") + (flag >= ' ' && flag <= '~' ? std::string(1, flag) : "?");
    return Step::NOT_READ;
  }
  bool posix = std::memcmp(block + 257, "ustar\0", 6) == 0;
  std::string prefix = posix ? field_text(block, 345, 155) : "";
  member = Member();
  member.name = pending.has_name ? pending.name : (prefix.empty() ? "" : prefix + "/") + field_text(block, 0, 100);
  member.kind = row->kind;
  if (member.kind == MemberKind::FILE && !member.name.empty() && member.name.back() == '/')
    member.kind = MemberKind::DIRECTORY;  // an old tar's directory
  member.size = pending.has_size ? pending.size : size;
  if (member.kind == MemberKind::LINK || flag == '1')
    member.link_target = pending.has_link ? pending.link : field_text(block, 157, 100);
  pending = Pending();
  uint64_t data = member.kind == MemberKind::FILE ? member.size : size;
  if (member.kind != MemberKind::FILE && data != 0) {
    problem = "an entry other than a file that holds data";
    return Step::NOT_READ;
  }
  if (member.kind != MemberKind::FILE) member.size = 0;
  return read_exact(stream, nullptr, padded(data), most) ? Step::MEMBER : Step::NOT_READ;
}

HeaderResult read_entries(TarStream& stream, long long max_entries, uint64_t most, MemberList& list) {
  Pending pending;
  std::array<unsigned char, BLOCK> block;
  for (;;) {
    uint64_t before = stream.produced;
    if (!read_exact(stream, block.data(), BLOCK, most)) {
      // The stream's end where a header would start: tar takes it as the end blocks.
      if (stream.produced == before && !stream.failed) return HeaderResult::OK;
      list.problem = "the tar stream ends, or fails to decode, inside its headers";
      return HeaderResult::NOT_READ;
    }
    if (all_zero(block.data())) {
      // The end: a second zero block, or the stream's end (which tar takes too).
      bool second = read_exact(stream, block.data(), BLOCK, most);
      if (second ? all_zero(block.data()) : !stream.failed) return HeaderResult::OK;
      list.problem = "a lone zero block";
      return HeaderResult::NOT_READ;
    }
    Member member;
    Step step = read_entry(stream, block.data(), most, pending, member, list.problem);
    if (step == Step::NOT_READ) {
      if (list.problem.empty()) list.problem = "the tar stream ends, or fails to decode, inside a member";
      return HeaderResult::NOT_READ;
    }
    if (step == Step::MEMBER) list.members.push_back(std::move(member));
    if (static_cast<long long>(list.members.size()) > max_entries) return HeaderResult::TOO_MANY;
  }
}

}  // namespace

HeaderResult read_tar_headers(const std::string& path, TarPacking packing, long long max_entries,
                              uint64_t max_stream_bytes, MemberList& list) {
  list = MemberList();
  list.whole = true;
  TarStream stream;
  stream.packing = packing;
  stream.file.open(path, std::ios::binary);
  if (!stream.file || packing == TarPacking::NOT_TAR || !start_decoder(stream)) {
    list.problem = "the archive cannot be read";
    return HeaderResult::NOT_READ;
  }
  HeaderResult result = read_entries(stream, max_entries, max_stream_bytes, list);
  end_decoder(stream);
  if (result == HeaderResult::NOT_READ && stream.produced > max_stream_bytes)
    list.problem = "the tar stream runs past the bytes the limits allow";
  return result;
}

}  // namespace adapters
