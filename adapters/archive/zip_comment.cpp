#include "adapters/archive/zip_comment.hpp"

#include <fstream>

#include "adapters/archive/archive_file.hpp"
#include "adapters/archive/copy_range.hpp"
#include "adapters/archive/zip_end_record.hpp"
#include "adapters/common/dos_files.hpp"
#include "adapters/common/host_tool.hpp"
#include "adapters/common/messages.hpp"
#include "platform/temporary_beside.hpp"
#include "platform/write_all.hpp"

namespace adapters {

namespace {

constexpr uint64_t LENGTH_FIELD_OFFSET = 20;  // in the end record

// Copies the archive up to the comment length field, then the new length and comment,
// then the padding that followed the old comment (it belongs to whoever added it).
bool write_new_archive(const ArchiveFile& file, const ZipEndRecord& record, const std::string& comment, int out) {
  uint64_t keep = record.offset + LENGTH_FIELD_OFFSET;
  std::string length = {static_cast<char>(comment.size() & 0xFF), static_cast<char>(comment.size() >> 8)};
  return copy_range(file.fd, 0, keep, out) && write_all(out, length + comment) &&
         copy_range(file.fd, file.size - record.padding, record.padding, out);
}

bool comment_allowed(const std::string& comment) {
  if (comment.size() > ZIP_MAX_COMMENT) {
    note("comment longer than a ZIP archive holds");
    return false;
  }
  if (comment.find("PK\x05\x06") != std::string::npos) {
    note("comment holds the ZIP end record's signature");
    return false;
  }
  return true;
}

// Synced before the rename like every archive an adapter writes, so that a power loss
// cannot leave a commented archive that is not on the disk in place of a sound one.
Outcome replace_archive(const std::string& archive, const ArchiveFile& file, const ZipEndRecord& record,
                        const std::string& comment) {
  TemporaryBeside out;
  if (!open_temporary_beside(archive, BesideMode::OF_TARGET, out)) {
    note("cannot write beside " + archive);
    return Outcome::WRITE_FAILED;
  }
  if (!write_new_archive(file, record, comment, out.fd)) {
    discard_temporary_beside(out);
    note("cannot write " + archive);
    return Outcome::WRITE_FAILED;
  }
  // The new archive is synced before the rename; a crash before the directory reaches the
  // disk brings back the old archive, whole, with its old comment.
  BesideEnd end = finish_temporary_beside(out, [] { return interrupted(); }, BesideDirectory::LEFT_TO_THE_JOURNAL);
  if (end == BesideEnd::CALLED_OFF) return Outcome::INTERRUPTED;
  if (end != BesideEnd::DONE) {
    note("cannot write " + archive);
    return Outcome::WRITE_FAILED;
  }
  return Outcome::OK;
}

// True when the end record already holds exactly these bytes: the archive written anew
// would be the same bytes, so it is left as it is (and not synced and renamed again).
bool holds_comment(const ArchiveFile& file, const ZipEndRecord& record, const std::string& comment) {
  std::string stored;
  return record.comment_length == comment.size() &&
         read_bytes(file, record.offset + ZIP_END_RECORD_SIZE, comment.size(), stored) && stored == comment;
}

}  // namespace

Outcome set_zip_comment(const std::string& archive, const std::string& comment) {
  if (!comment_allowed(comment)) return Outcome::CANNOT_OPEN;
  ArchiveFile file;
  if (!is_host_file(archive) || !open_archive_file(archive, file)) {
    note("archive not found: " + archive);
    return Outcome::NOT_FOUND;
  }
  ZipEndRecord record;
  Outcome outcome = Outcome::DAMAGED;
  if (find_zip_end_record(file, record)) {
    outcome = holds_comment(file, record, comment) ? Outcome::OK : replace_archive(archive, file, record, comment);
  } else {
    note("not a ZIP archive: " + archive);
  }
  close_archive_file(file);
  return outcome;
}

bool read_comment_file(const std::string& host_path, std::string& bytes) {
  if (!is_host_file(host_path)) return false;
  // One byte more than a comment may hold is enough to refuse a longer file.
  std::ifstream in(host_path, std::ios::binary);
  bytes.assign(ZIP_MAX_COMMENT + 1, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  bytes.resize(static_cast<size_t>(in.gcount()));
  return !in.bad();
}

}  // namespace adapters
