#pragma once
// ZIP archives whose members are given as their packed bytes (deflated here with zlib, or
// any bytes at all), with headers that declare whatever sizes and check sums the test
// wants: the honest ones, or lies about what the data inflates to.
#include <cstdint>
#include <string>
#include <vector>

struct PackedZipMember {
  std::string name;
  std::string packed;  // the member's data as stored
  uint16_t method;     // 0 stored, 8 deflated, 12 bzip2, ...
  uint32_t crc;        // the check sum the headers declare
  uint32_t size;       // the original size the headers declare
};

// The raw deflate stream of the bytes.
std::string deflated(const std::string& data);
// A member deflated from data, its headers declaring the data's true size and check sum.
PackedZipMember honest_member(const std::string& name, const std::string& data);
// A raw deflate stream of mib MiB of zero bytes, one flushed block repeated (a few MB of
// stream stand for gigabytes without deflating them); crc receives the zeros' CRC-32.
std::string deflated_zeros(uint32_t mib, uint32_t& crc);
// The archive of the members, in order, made on DOS.
std::string packed_zip_bytes(const std::vector<PackedZipMember>& members);
