/*
 * Extends the current string while the dictionary knows it, then sends its code and stores the
 * longer string as a new entry. A stream takes lzw_encode_start, lzw_encode for each piece, then
 * lzw_encode_finish. The string matched so far is carried between pieces, so where they are cut
 * does not change the output. Finishing leaves the dictionary filled, so another stream needs a
 * new start.
 */
#include "adapters/archive/lzw_encode.hpp"

#include <algorithm>

#include "adapters/archive/lzw_codes.hpp"

namespace adapters {

namespace {

// Twice the dictionary: linear probing stays short.
constexpr int SLOT_BITS = LZW_MAX_BITS + 1;
constexpr uint32_t SLOT_COUNT = 1u << SLOT_BITS;
constexpr uint32_t SLOT_MASK = SLOT_COUNT - 1;

uint32_t slot_of(uint32_t key) { return (key * 0x9E3779B1u) >> (32 - SLOT_BITS); }

void clear_dictionary(LzwEncoder& e) {
  std::fill(e.slot_keys.begin(), e.slot_keys.end(), 0u);
  e.next_code = LZW_FIRST_FREE;
}

void put_code(LzwEncoder& e, uint32_t code) {
  e.bits |= static_cast<uint64_t>(code) << e.bit_count;
  // The width is taken before decoder_next moves, as the decoder reads a code before making its
  // entry.
  e.bit_count += lzw_code_width(e.decoder_next);
  while (e.bit_count >= 8) {
    e.out.push_back(static_cast<char>(e.bits & 0xFF));
    e.bits >>= 8;
    e.bit_count -= 8;
  }
  if (code == LZW_CLEAR) {
    e.decoder_next = LZW_FIRST_FREE;
    e.after_clear = true;
  } else if (e.after_clear) {
    e.after_clear = false;
  } else {
    ++e.decoder_next;
  }
}

// The code of prefix + byte, or SLOT_COUNT with slot at the free slot where it goes.
uint32_t find_string(const LzwEncoder& e, uint32_t key, uint32_t& slot) {
  // At most 7934 entries share 16384 slots, so probing always meets a free one.
  slot = slot_of(key);
  for (;;) {
    uint32_t found = e.slot_keys[slot];
    if (found == key) return e.slot_codes[slot];
    if (found == 0) return SLOT_COUNT;
    slot = (slot + 1) & SLOT_MASK;
  }
}

}  // namespace

void lzw_encode_start(LzwEncoder& e) {
  e.slot_keys.assign(SLOT_COUNT, 0u);
  e.slot_codes.assign(SLOT_COUNT, 0);
  e.next_code = LZW_FIRST_FREE;
  e.decoder_next = LZW_FIRST_FREE;
  e.after_clear = false;
  e.prefix = -1;
  e.bits = 0;
  e.bit_count = 0;
  e.out.clear();
}

void lzw_encode(LzwEncoder& e, const uint8_t* data, size_t size) {
  if (size == 0) return;
  size_t at = 0;
  if (e.prefix < 0) {
    put_code(e, LZW_CLEAR);
    e.prefix = data[at++];
  }
  uint32_t prefix = static_cast<uint32_t>(e.prefix);
  for (; at < size; ++at) {
    uint32_t key = ((prefix << 8) | data[at]) + 1;
    uint32_t slot;
    uint32_t code = find_string(e, key, slot);
    if (code != SLOT_COUNT) {
      prefix = code;
      continue;
    }
    put_code(e, prefix);
    e.slot_keys[slot] = key;
    e.slot_codes[slot] = static_cast<uint16_t>(e.next_code++);
    // The clear goes out before prefix takes the current byte, so the next code is a plain byte,
    // as the decoder demands.
    if (e.next_code == LZW_TABLE_SIZE) {
      put_code(e, LZW_CLEAR);
      clear_dictionary(e);
    }
    prefix = data[at];
  }
  e.prefix = static_cast<int32_t>(prefix);
}

void lzw_encode_finish(LzwEncoder& e) {
  // Without input no clear code was sent, and the stream is just the end code: bytes 01 01.
  if (e.prefix >= 0) put_code(e, static_cast<uint32_t>(e.prefix));
  put_code(e, LZW_END);
  if (e.bit_count > 0) e.out.push_back(static_cast<char>(e.bits & 0xFF));
  e.bits = 0;
  e.bit_count = 0;
  e.prefix = -1;
}

}  // namespace adapters
