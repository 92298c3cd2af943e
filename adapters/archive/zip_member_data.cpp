#include "adapters/archive/zip_member_data.hpp"

#include <zlib.h>

#include <algorithm>
#include <new>

namespace adapters {

namespace {

constexpr uint16_t METHOD_STORED = 0;
constexpr uint16_t METHOD_DEFLATED = 8;

void free_stream(z_stream_s* stream) {
  inflateEnd(stream);
  delete stream;
}

// The next packed bytes of a member, at most one buffer; false when they cannot be read.
bool read_packed(ZipDataReader& reader, const PackedData& packed, uint64_t done) {
  size_t length = static_cast<size_t>(std::min<uint64_t>(packed.size - done, ZIP_DATA_BUFFER));
  return read_bytes(*reader.file, packed.offset + done, length, reader.packed);
}

bool pass_on(const DataSink* sink, const std::string& bytes, size_t length) {
  return sink == nullptr || length == 0 || sink->write(sink->context, bytes.data(), length);
}

DataCheck judged(uint64_t length, uint32_t crc, const Member& member) {
  if (length < member.size) return DataCheck::SHORTER;
  return crc == member.packed.crc ? DataCheck::SOUND : DataCheck::BAD_CRC;
}

DataCheck check_stored(ZipDataReader& reader, const Member& member, const DataSink* sink) {
  const PackedData& packed = member.packed;
  if (packed.size > member.size) return DataCheck::LONGER;
  uLong crc = crc32(0, Z_NULL, 0);
  for (uint64_t done = 0; done < packed.size; done += reader.packed.size()) {
    if (!read_packed(reader, packed, done)) return DataCheck::UNREADABLE;
    crc = crc32(crc, reinterpret_cast<const Bytef*>(reader.packed.data()), static_cast<uInt>(reader.packed.size()));
    if (!pass_on(sink, reader.packed, reader.packed.size())) return DataCheck::NOT_WRITTEN;
  }
  return judged(packed.size, static_cast<uint32_t>(crc), member);
}

// The room for the next inflated bytes: one buffer, or one byte past the declared size,
// so that a member inflating far past it costs no more than its declared size.
uInt output_room(uint64_t made, uint64_t declared) {
  uint64_t left = declared - std::min(made, declared) + 1;
  return static_cast<uInt>(std::min<uint64_t>(left, ZIP_DATA_BUFFER));
}

DataCheck check_deflated(ZipDataReader& reader, const Member& member, const DataSink* sink) {
  const PackedData& packed = member.packed;
  z_stream_s& stream = *reader.stream;
  if (inflateReset(&stream) != Z_OK) return DataCheck::UNREADABLE;
  uint64_t taken = 0, made = 0;
  uLong crc = crc32(0, Z_NULL, 0);
  int status = Z_OK;
  while (status != Z_STREAM_END) {
    if (stream.avail_in == 0) {
      if (taken == packed.size) return DataCheck::RUNS_ON;
      if (!read_packed(reader, packed, taken)) return DataCheck::UNREADABLE;
      taken += reader.packed.size();
      stream.next_in = reinterpret_cast<Bytef*>(reader.packed.data());
      stream.avail_in = static_cast<uInt>(reader.packed.size());
    }
    stream.next_out = reinterpret_cast<Bytef*>(reader.unpacked.data());
    stream.avail_out = output_room(made, member.size);
    uInt room = stream.avail_out;
    status = inflate(&stream, Z_NO_FLUSH);
    if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) {
      return status == Z_MEM_ERROR ? DataCheck::UNREADABLE : DataCheck::BAD_DATA;
    }
    uInt got = room - stream.avail_out;
    if (status == Z_BUF_ERROR && got == 0 && stream.avail_in > 0) return DataCheck::BAD_DATA;
    made += got;
    if (made > member.size) return DataCheck::LONGER;
    crc = crc32(crc, reinterpret_cast<const Bytef*>(reader.unpacked.data()), got);
    if (!pass_on(sink, reader.unpacked, got)) return DataCheck::NOT_WRITTEN;
  }
  return judged(made, static_cast<uint32_t>(crc), member);
}

}  // namespace

bool zip_method_read_here(uint16_t method) { return method == METHOD_STORED || method == METHOD_DEFLATED; }

bool open_zip_data_reader(const ArchiveFile& file, ZipDataReader& reader) {
  reader.file = &file;
  reader.unpacked.assign(ZIP_DATA_BUFFER, '\0');
  auto* stream = new (std::nothrow) z_stream_s();
  if (stream == nullptr) return false;
  if (inflateInit2(stream, -MAX_WBITS) != Z_OK) {
    delete stream;
    return false;
  }
  reader.stream = {stream, free_stream};
  return true;
}

DataCheck check_zip_member_data(ZipDataReader& reader, const Member& member, const DataSink* sink) {
  if (!member.packed.known || !zip_method_read_here(member.packed.method)) return DataCheck::NOT_READ_HERE;
  if (member.packed.method == METHOD_STORED) return check_stored(reader, member, sink);
  return check_deflated(reader, member, sink);
}

}  // namespace adapters
