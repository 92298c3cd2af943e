#include "adapters/archive/zoo_writer.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <ctime>

#include "adapters/archive/crc.hpp"
#include "adapters/archive/lzw_encode.hpp"
#include "adapters/archive/output_file.hpp"
#include "adapters/archive/zoo_headers.hpp"
#include "adapters/common/host_tool.hpp"
#include "adapters/common/messages.hpp"
#include "platform/temporary_beside.hpp"

namespace adapters {

namespace {

constexpr size_t READ_SIZE = 64 * 1024;
constexpr uint64_t ZOO_SIZE_MAX = UINT32_MAX;

struct Packing {
  OutputFile out;
  LzwEncoder encoder;
  std::string chunk = std::string(READ_SIZE, '\0');
};

// What one pass over a member came to.
// PassEnd::TOO_BIG: LZW did not shrink the member; PassEnd::FILE_TOO_BIG: over ZOO's 4 GiB.
enum class PassEnd { DONE, TOO_BIG, FILE_TOO_BIG, READ_FAILED, WRITE_FAILED, INTERRUPTED };

void set_dos_time(time_t when, ZooEntry& entry) {
  struct tm local;
  if (localtime_r(&when, &local) == nullptr || local.tm_year < 80) {
    entry.dos_date = (1 << 5) | 1;  // 1 January 1980, the earliest DOS date
    entry.dos_time = 0;
    return;
  }
  int year = local.tm_year - 80 > 127 ? 127 : local.tm_year - 80;
  entry.dos_date = static_cast<uint16_t>((year << 9) | ((local.tm_mon + 1) << 5) | local.tm_mday);
  entry.dos_time = static_cast<uint16_t>((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
}

ssize_t read_some(int fd, char* buffer, size_t size) {
  for (;;) {
    ssize_t count = read(fd, buffer, size);
    if (count >= 0 || errno != EINTR) return count;
  }
}

// Packs the member with LZW; PassEnd::TOO_BIG as soon as the packed bytes reach limit.
PassEnd lzw_pass(Packing& p, int fd, uint64_t limit, ZooEntry& entry) {
  uint64_t start = p.out.size;
  uint64_t total = 0;
  lzw_encode_start(p.encoder);
  for (;;) {
    if (interrupted()) return PassEnd::INTERRUPTED;
    ssize_t count = read_some(fd, p.chunk.data(), p.chunk.size());
    if (count < 0) return PassEnd::READ_FAILED;
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(p.chunk.data());
    if (count == 0) {
      lzw_encode_finish(p.encoder);
    } else {
      entry.crc = crc16_arc(bytes, static_cast<size_t>(count), entry.crc);
      total += static_cast<uint64_t>(count);
      lzw_encode(p.encoder, bytes, static_cast<size_t>(count));
    }
    if (!output_write(p.out, p.encoder.out.data(), p.encoder.out.size())) return PassEnd::WRITE_FAILED;
    p.encoder.out.clear();
    if (p.out.size - start >= limit || total > ZOO_SIZE_MAX) return PassEnd::TOO_BIG;
    if (count == 0) {
      entry.original_size = static_cast<uint32_t>(total);
      return PassEnd::DONE;
    }
  }
}

PassEnd stored_pass(Packing& p, int fd, ZooEntry& entry) {
  if (lseek(fd, 0, SEEK_SET) != 0) return PassEnd::READ_FAILED;
  uint64_t total = 0;
  for (;;) {
    if (interrupted()) return PassEnd::INTERRUPTED;
    ssize_t count = read_some(fd, p.chunk.data(), p.chunk.size());
    if (count < 0) return PassEnd::READ_FAILED;
    if (count == 0) {
      entry.original_size = static_cast<uint32_t>(total);
      return PassEnd::DONE;
    }
    entry.crc = crc16_arc(reinterpret_cast<const uint8_t*>(p.chunk.data()), static_cast<size_t>(count), entry.crc);
    total += static_cast<uint64_t>(count);
    if (total > ZOO_SIZE_MAX) return PassEnd::FILE_TOO_BIG;
    if (!output_write(p.out, p.chunk.data(), static_cast<size_t>(count))) return PassEnd::WRITE_FAILED;
  }
}

Outcome pass_outcome(PassEnd end, const ZooInput& input) {
  switch (end) {
    case PassEnd::DONE:
      return Outcome::OK;
    case PassEnd::TOO_BIG:
    case PassEnd::FILE_TOO_BIG:
      note("too large for a ZOO archive: " + input.host_path);
      return Outcome::CANNOT_OPEN;
    case PassEnd::READ_FAILED:
      note("cannot read " + input.host_path);
      return Outcome::CANNOT_OPEN;
    case PassEnd::WRITE_FAILED:
      note("cannot write the archive");
      return Outcome::WRITE_FAILED;
    case PassEnd::INTERRUPTED:
      break;
  }
  note("interrupted");
  return Outcome::INTERRUPTED;
}

// The member's entry and data at the end of the archive so far.
Outcome pack_member(Packing& p, int fd, const struct stat& info, const ZooInput& input) {
  ZooEntry entry;
  entry.name = input.name;
  set_dos_time(info.st_mtime, entry);
  uint64_t entry_at = p.out.size;
  if (!output_write(p.out, zoo_entry_bytes(entry).data(), ZOO_ENTRY_SIZE)) return pass_outcome(PassEnd::WRITE_FAILED, input);
  uint64_t data_at = p.out.size;
  // LZW that grows past the size the file had when it was opened gives way to storing.
  uint64_t limit = info.st_size > 0 ? static_cast<uint64_t>(info.st_size) : 1;
  PassEnd end = lzw_pass(p, fd, limit, entry);
  entry.method = ZOO_LZW;
  if (end == PassEnd::DONE && p.out.size - data_at >= entry.original_size) end = PassEnd::TOO_BIG;
  if (end == PassEnd::TOO_BIG) {
    entry = ZooEntry{ZOO_STORED, 0, 0, entry.dos_date, entry.dos_time, 0, 0, 0, input.name};
    end = output_cut(p.out, data_at) ? stored_pass(p, fd, entry) : PassEnd::WRITE_FAILED;
  }
  if (end != PassEnd::DONE) return pass_outcome(end, input);
  entry.offset = static_cast<uint32_t>(data_at);
  entry.packed_size = static_cast<uint32_t>(p.out.size - data_at);
  entry.next = static_cast<uint32_t>(p.out.size);
  if (p.out.size > ZOO_SIZE_MAX) {
    note("the archive would pass 4 GiB");
    return Outcome::CANNOT_CREATE;
  }
  if (!output_patch(p.out, entry_at, zoo_entry_bytes(entry))) return pass_outcome(PassEnd::WRITE_FAILED, input);
  return Outcome::OK;
}

Outcome add_member(Packing& p, const ZooInput& input) {
  int fd = open(input.host_path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat info;
  if (fd < 0 || fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    if (fd >= 0) close(fd);
    note("cannot open " + input.host_path);
    return Outcome::CANNOT_OPEN;
  }
  Outcome outcome = pack_member(p, fd, info, input);
  close(fd);
  return outcome;
}

Outcome write_members(Packing& p, const std::vector<ZooInput>& members) {
  std::string header = zoo_archive_header();
  if (!output_write(p.out, header.data(), header.size())) return pass_outcome(PassEnd::WRITE_FAILED, {});
  for (const ZooInput& member : members) {
    Outcome outcome = add_member(p, member);
    if (outcome != Outcome::OK) return outcome;
  }
  std::string end = zoo_entry_bytes(ZooEntry{});
  if (!output_write(p.out, end.data(), end.size()) || !output_flush(p.out)) {
    return pass_outcome(PassEnd::WRITE_FAILED, {});
  }
  return Outcome::OK;
}

}  // namespace

// Files are made as DOS programs make them: readable and writable as the umask allows.
Outcome write_zoo_archive(const std::string& archive, const std::vector<ZooInput>& members) {
  TemporaryBeside out;
  if (!open_temporary_beside(archive, BesideMode::USUAL, out)) {
    note("cannot create " + archive);
    return Outcome::CANNOT_CREATE;
  }
  Packing p;
  p.out.fd = out.fd;
  Outcome outcome = write_members(p, members);
  if (outcome != Outcome::OK) {
    discard_temporary_beside(out);
    return outcome;
  }
  BesideEnd end = finish_temporary_beside(out, [] { return interrupted(); });
  if (end == BesideEnd::DIRECTORY_NOT_SYNCED) end = BesideEnd::DONE;  // the archive is whole
  if (end == BesideEnd::WRITE_FAILED) return pass_outcome(PassEnd::WRITE_FAILED, {});
  if (end == BesideEnd::CALLED_OFF) return pass_outcome(PassEnd::INTERRUPTED, {});
  if (end == BesideEnd::RENAME_FAILED) {
    note("cannot create " + archive);
    return Outcome::CANNOT_CREATE;
  }
  return Outcome::OK;
}

}  // namespace adapters
