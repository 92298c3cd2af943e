#include "tests/support/deflated_zip.hpp"

#include <zlib.h>

#include "tests/support/adapters_archives.hpp"

namespace {

constexpr uint32_t MIB = 1u << 20;

std::string le16(uint32_t value) { return {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)}; }

std::string le32(uint32_t value) { return le16(value & 0xFFFF) + le16(value >> 16); }

// Deflates the data into a raw stream, ending it with the flush given (Z_FINISH ends the
// stream, Z_FULL_FLUSH leaves a block that stands alone and can be repeated).
std::string deflate_with(const std::string& data, int flush) {
  z_stream stream = {};
  deflateInit2(&stream, 9, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&stream, data.size()) + 64, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  deflate(&stream, flush);
  out.resize(out.size() - stream.avail_out);
  deflateEnd(&stream);
  return out;
}

std::string header_fields(const PackedZipMember& member) {
  return le16(20) + le16(0) + le16(member.method) + le16(0) + le16(0x21) + le32(member.crc) +
         le32(member.packed.size()) + le32(member.size) + le16(member.name.size());
}

}  // namespace

std::string deflated(const std::string& data) { return deflate_with(data, Z_FINISH); }

PackedZipMember honest_member(const std::string& name, const std::string& data) {
  return {name, deflated(data), 8, test_crc32(data), static_cast<uint32_t>(data.size())};
}

std::string deflated_zeros(uint32_t mib, uint32_t& crc) {
  std::string zeros(MIB, '\0');
  std::string block = deflate_with(zeros, Z_FULL_FLUSH);
  uint32_t block_crc = test_crc32(zeros);
  std::string stream;
  stream.reserve(block.size() * mib + 2);
  for (uint32_t i = 0; i < mib; ++i) {
    stream += block;
    crc = i == 0 ? block_crc : static_cast<uint32_t>(crc32_combine(crc, block_crc, MIB));
  }
  return stream + std::string("\x03\x00", 2);  // an empty last block ends the stream
}

std::string packed_zip_bytes(const std::vector<PackedZipMember>& members) {
  std::string locals, central;
  for (const PackedZipMember& member : members) {
    central += "PK\x01\x02" + le16(20) + header_fields(member) + le16(0) + le16(0) + le16(0) + le16(0) +
               le32(0x20) + le32(locals.size()) + member.name;
    locals += "PK\x03\x04" + header_fields(member) + le16(0) + member.name + member.packed;
  }
  return locals + central + "PK\x05\x06" + le16(0) + le16(0) + le16(members.size()) + le16(members.size()) +
         le32(central.size()) + le32(locals.size()) + le16(0);
}
