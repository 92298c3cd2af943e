#include "adapters/archive/lzh_writer.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>

#include "adapters/archive/crc.hpp"
#include "adapters/archive/lh5_encode.hpp"
#include "adapters/archive/lzh_header.hpp"
#include "adapters/common/dos_files.hpp"
#include "adapters/common/host_tool.hpp"
#include "adapters/common/messages.hpp"
#include "platform/write_all.hpp"
#include "platform/ascii_case.hpp"
#include "platform/dir_search.hpp"
#include "platform/temporary_beside.hpp"

namespace adapters {

namespace {

constexpr size_t PIECE = 64 * 1024;
constexpr uint64_t LZH_SIZE_MAX = 0xFFFFFFFFu;

struct MemberFile {
  int fd = -1;
  std::string path;
  uint64_t size = 0;  // as the file was opened
};

struct Archive {
  int fd = -1;
  std::string path;
  uint64_t offset = 0;  // where the next byte goes
  // Kept from member to member: the encoder's tables and the read buffer.
  std::unique_ptr<Lh5Encoder, void (*)(Lh5Encoder*)> encoder = make_lh5_encoder();
  std::vector<uint8_t> buffer = std::vector<uint8_t>(PIECE);
};

Outcome failed(Outcome outcome, const std::string& why) {
  note(why);
  return outcome;
}

// Sets the outcome with a message; false, for the steps that stop on it.
bool stop(Outcome& outcome, Outcome why_outcome, const std::string& why) {
  outcome = failed(why_outcome, why);
  return false;
}

bool put(Archive& archive, const std::string& bytes) {
  if (!write_all(archive.fd, bytes)) return false;
  archive.offset += bytes.size();
  return true;
}

// Reads the next piece; 0 at the end, -1 on an error.
ssize_t read_piece(int fd, uint8_t* buffer) {
  for (;;) {
    ssize_t got = read(fd, buffer, PIECE);
    if (got >= 0 || errno != EINTR) return got;
  }
}

// The member's next piece, counted into its CRC and size: its length, 0 at the end, or -1
// after a read error or an interruption (outcome says which).
ssize_t next_member_piece(const MemberFile& file, uint8_t* buffer, uint16_t& crc, uint64_t& original,
                          Outcome& outcome) {
  ssize_t got = read_piece(file.fd, buffer);
  if (got < 0 || (got > 0 && interrupted())) {
    outcome = got < 0 ? failed(Outcome::CANNOT_OPEN, "cannot read " + file.path) : Outcome::INTERRUPTED;
    return -1;
  }
  crc = crc16_arc(buffer, static_cast<size_t>(got), crc);
  original += static_cast<uint64_t>(got);
  return got;
}

// Packs the member's bytes after the header with -lh5-; packing stops early once it is
// past the original size, as the member is then stored. False on a read or write error.
bool pack_member(const MemberFile& file, Archive& archive, LzhEntry& entry, Outcome& outcome) {
  Lh5Encoder& encoder = *archive.encoder;
  lh5_restart(encoder);
  std::vector<uint8_t>& buffer = archive.buffer;
  std::string out;
  uint64_t original = 0, packed = 0;
  uint16_t crc = 0;
  for (ssize_t got; (got = next_member_piece(file, buffer.data(), crc, original, outcome)) != 0;) {
    if (got < 0) return false;
    lh5_encode(encoder, buffer.data(), static_cast<size_t>(got), out);
    packed += out.size();
    if (!put(archive, out)) return stop(outcome, Outcome::WRITE_FAILED, "cannot write " + archive.path);
    out.clear();
    if (packed >= file.size || original > LZH_SIZE_MAX) break;
  }
  if (packed < file.size && original <= LZH_SIZE_MAX) lh5_finish(encoder, out);
  packed += out.size();
  if (!put(archive, out)) return stop(outcome, Outcome::WRITE_FAILED, "cannot write " + archive.path);
  entry.method = "-lh5-";
  entry.crc = crc;
  entry.original_size = static_cast<uint32_t>(original);
  entry.packed_size = static_cast<uint32_t>(packed);
  if (packed >= original || original != file.size) entry.method.clear();  // store it instead
  return true;
}

// Stores the member's bytes after the header, over what packing wrote.
bool store_member(const MemberFile& file, Archive& archive, uint64_t data_at, LzhEntry& entry, Outcome& outcome) {
  if (ftruncate(archive.fd, static_cast<off_t>(data_at)) != 0 || lseek(archive.fd, static_cast<off_t>(data_at), SEEK_SET) < 0 ||
      lseek(file.fd, 0, SEEK_SET) != 0) {
    return stop(outcome, Outcome::WRITE_FAILED, "cannot rewrite " + archive.path);
  }
  archive.offset = data_at;
  std::vector<uint8_t>& buffer = archive.buffer;
  uint64_t original = 0;
  uint16_t crc = 0;
  for (ssize_t got; (got = next_member_piece(file, buffer.data(), crc, original, outcome)) != 0;) {
    if (got < 0) return false;
    if (original > LZH_SIZE_MAX) return stop(outcome, Outcome::CANNOT_OPEN, file.path + " grew too large");
    if (!put(archive, std::string(reinterpret_cast<const char*>(buffer.data()), static_cast<size_t>(got)))) {
      return stop(outcome, Outcome::WRITE_FAILED, "cannot write " + archive.path);
    }
  }
  entry.method = "-lh0-";
  entry.crc = crc;
  entry.original_size = entry.packed_size = static_cast<uint32_t>(original);
  return true;
}

bool open_member(const std::string& path, MemberFile& file, LzhEntry& entry, Outcome& outcome) {
  file.path = path;
  file.fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat info;
  if (file.fd < 0 || fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    return stop(outcome, Outcome::CANNOT_OPEN, "cannot open " + path);
  }
  file.size = static_cast<uint64_t>(info.st_size);
  entry.name = upper_ascii(host_name_part(path));
  if (file.size > LZH_SIZE_MAX) return stop(outcome, Outcome::CANNOT_OPEN, path + " is too large for an LZH archive");
  if (entry.name.size() > LZH_LEVEL1_NAME_MAX) {
    return stop(outcome, Outcome::CANNOT_OPEN, "name too long for an LZH header: " + entry.name);
  }
  DirEntry stamp;
  set_dos_stamp(info.st_mtime, stamp);
  entry.dos_date = stamp.date;
  entry.dos_time = stamp.time;
  return true;
}

Outcome add_member(const std::string& path, Archive& archive) {
  MemberFile file;
  LzhEntry entry;
  Outcome outcome = Outcome::OK;
  bool done = open_member(path, file, entry, outcome);
  uint64_t header_at = archive.offset;
  entry.method = "-lh0-";
  std::string header = lzh_level1_header(entry);
  if (done && !put(archive, header)) done = stop(outcome, Outcome::WRITE_FAILED, "cannot write " + archive.path);
  uint64_t data_at = header_at + header.size();
  done = done && pack_member(file, archive, entry, outcome);
  if (done && entry.method.empty()) done = store_member(file, archive, data_at, entry, outcome);
  if (file.fd >= 0) close(file.fd);
  if (!done) return outcome;
  header = lzh_level1_header(entry);
  if (pwrite(archive.fd, header.data(), header.size(), static_cast<off_t>(header_at)) != static_cast<ssize_t>(header.size())) {
    return failed(Outcome::WRITE_FAILED, "cannot write " + archive.path);
  }
  return Outcome::OK;
}

Outcome write_members(Archive& archive, const std::vector<std::string>& files) {
  for (const std::string& file : files) {
    Outcome outcome = add_member(file, archive);
    if (outcome != Outcome::OK) return outcome;
  }
  if (!put(archive, std::string(1, '\0'))) {
    return failed(Outcome::WRITE_FAILED, "cannot write " + archive.path);
  }
  return Outcome::OK;
}

}  // namespace

// New files get the usual mode less the umask, not the private one of a temporary.
Outcome write_lzh_archive(const std::string& archive_path, const std::vector<std::string>& files) {
  TemporaryBeside out;
  if (!open_temporary_beside(archive_path, BesideMode::USUAL, out)) {
    return failed(Outcome::CANNOT_CREATE, "cannot create an archive beside " + archive_path);
  }
  Archive archive;
  archive.path = out.temporary;
  archive.fd = out.fd;
  Outcome outcome = write_members(archive, files);
  if (outcome != Outcome::OK) {
    discard_temporary_beside(out);
    return outcome;
  }
  BesideEnd end = finish_temporary_beside(out, [] { return interrupted(); });
  if (end == BesideEnd::DIRECTORY_NOT_SYNCED) end = BesideEnd::DONE;  // the archive is whole
  if (end == BesideEnd::WRITE_FAILED) return failed(Outcome::WRITE_FAILED, "cannot write " + archive.path);
  if (end == BesideEnd::CALLED_OFF) return Outcome::INTERRUPTED;
  if (end == BesideEnd::RENAME_FAILED) return failed(Outcome::CANNOT_CREATE, "cannot create " + archive_path);
  return Outcome::OK;
}

}  // namespace adapters
