#pragma once
// CRC-16 of ARC, LHA and ZOO (polynomial 0xA001 reflected, start 0) a byte at a time from
// a table, for packing whole files where the bitwise form would dominate the run time.
#include <cstddef>
#include <cstdint>

uint16_t crc16_arc_table(const uint8_t* data, size_t length, uint16_t crc = 0);
