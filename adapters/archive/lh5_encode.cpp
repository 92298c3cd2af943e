#include "adapters/archive/lh5_encode.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "adapters/archive/lh5_block_writer.hpp"
#include "adapters/archive/lh5_format.hpp"

namespace adapters {

namespace {

// The decoder's window holds 8 KiB; a match reaches at most one byte less, so it never
// needs the byte the decoder is about to overwrite.
constexpr size_t MAX_DISTANCE = LH5_WINDOW - 1;
constexpr int HASH_BITS = 15;
constexpr size_t HASH_SIZE = size_t{1} << HASH_BITS;
// Chain links are kept for twice the window, so a link is never overwritten while the
// position it belongs to is still within reach.
constexpr size_t CHAIN_SIZE = 2 * LH5_WINDOW;
// Input is taken in pieces of this size, beside the window of history.
constexpr size_t INPUT_PIECE = 64 * 1024;
constexpr size_t BUFFER_SIZE = LH5_WINDOW + INPUT_PIECE + LH5_MAX_MATCH;
// The search limits: chain links followed at most, fewer once the previous match is good,
// and lengths at which the search stops at once or the lazy step is skipped.
constexpr int MAX_CHAIN = 128;
constexpr size_t GOOD_LENGTH = 16;
constexpr size_t NICE_LENGTH = 128;
constexpr size_t LAZY_LENGTH = 64;
constexpr int64_t NO_POSITION = -1;
// A shortest match from farther away costs more bits than its three literals.
constexpr size_t SHORT_MATCH_REACH = 1024;

}  // namespace

struct Lh5Encoder {
  std::vector<uint8_t> buffer = std::vector<uint8_t>(BUFFER_SIZE);
  int64_t base = 0;     // the stream position of buffer[0]
  int64_t position = 0; // the next stream position to code
  int64_t end = 0;      // the stream position after the last byte taken
  std::vector<int64_t> heads = std::vector<int64_t>(HASH_SIZE, NO_POSITION);
  std::vector<int64_t> links = std::vector<int64_t>(CHAIN_SIZE, NO_POSITION);
  int64_t inserted = 0;  // positions below this are in the chains
  // The lazy step: a match found at position - 1, not yet written.
  bool pending = false;
  size_t pending_length = 0;
  size_t pending_distance = 0;
  Lh5BlockWriter blocks;
};

namespace {

size_t link_slot(int64_t position) { return static_cast<size_t>(position) & (CHAIN_SIZE - 1); }

const uint8_t* at(const Lh5Encoder& e, int64_t position) { return e.buffer.data() + (position - e.base); }

size_t hash_at(const Lh5Encoder& e, int64_t position) {
  const uint8_t* p = at(e, position);
  uint32_t key = p[0] | (p[1] << 8) | (p[2] << 16);
  return (key * 2654435761u) >> (32 - HASH_BITS);
}

// Puts the positions up to limit into the hash chains (those with 3 bytes to hash).
void insert_up_to(Lh5Encoder& e, int64_t limit) {
  limit = std::min(limit, e.end - static_cast<int64_t>(LH5_MIN_MATCH) + 1);
  for (; e.inserted < limit; ++e.inserted) {
    size_t hash = hash_at(e, e.inserted);
    e.links[link_slot(e.inserted)] = e.heads[hash];
    e.heads[hash] = e.inserted;
  }
}

static_assert(std::endian::native == std::endian::little, "match_length reads words little-endian");

// Compares eight bytes at a time; the first differing byte is found from the lowest set bit.
size_t match_length(const uint8_t* a, const uint8_t* b, size_t limit) {
  size_t length = 0;
  for (; length + 8 <= limit; length += 8) {
    uint64_t x, y;
    std::memcpy(&x, a + length, 8);
    std::memcpy(&y, b + length, 8);
    if (x != y) return length + static_cast<size_t>(std::countr_zero(x ^ y) / 8);
  }
  while (length < limit && a[length] == b[length]) ++length;
  return length;
}

// The longest match at the position longer than better_than, through at most a capped
// number of chain links; length 0 when there is none.
void find_match(const Lh5Encoder& e, int64_t position, size_t better_than, size_t& length, size_t& distance) {
  length = 0;
  size_t limit = static_cast<size_t>(std::min<int64_t>(LH5_MAX_MATCH, e.end - position));
  if (limit < LH5_MIN_MATCH) return;
  size_t best = std::max(better_than, LH5_MIN_MATCH - 1);
  if (best >= limit) return;
  int chain = better_than >= GOOD_LENGTH ? MAX_CHAIN / 4 : MAX_CHAIN;
  const uint8_t* here = at(e, position);
  for (int64_t candidate = e.links[link_slot(position)];
       candidate != NO_POSITION && position - candidate <= static_cast<int64_t>(MAX_DISTANCE) && chain-- > 0;
       candidate = e.links[link_slot(candidate)]) {
    const uint8_t* there = at(e, candidate);
    if (there[best] != here[best] || there[0] != here[0]) continue;
    size_t found = match_length(here, there, limit);
    if (found == LH5_MIN_MATCH && position - candidate > static_cast<int64_t>(SHORT_MATCH_REACH)) continue;
    if (found > best) {
      best = found;
      length = found;
      distance = static_cast<size_t>(position - candidate);
      if (found >= NICE_LENGTH || found == limit) return;
    }
  }
}

void add_code_literal(Lh5Encoder& e, uint8_t byte, std::string& out) {
  add_literal(e.blocks, byte);
  if (block_full(e.blocks)) flush_block(e.blocks, out);
}

void add_code_match(Lh5Encoder& e, size_t length, size_t distance, std::string& out) {
  add_match(e.blocks, length, distance);
  if (block_full(e.blocks)) flush_block(e.blocks, out);
}

// One step of lazy matching at the position: a match pending from the position before is
// written unless this position has a longer one.
void code_position(Lh5Encoder& e, std::string& out) {
  insert_up_to(e, e.position + 1);
  size_t length = 0, distance = 0;
  if (!e.pending || e.pending_length < LAZY_LENGTH) {
    find_match(e, e.position, e.pending ? e.pending_length : 0, length, distance);
  }
  if (e.pending && length == 0) {
    add_code_match(e, e.pending_length, e.pending_distance, out);
    e.position += static_cast<int64_t>(e.pending_length) - 1;
    e.pending = false;
    return;
  }
  if (e.pending) add_code_literal(e, *at(e, e.position - 1), out);
  if (length != 0) {
    e.pending = true;
    e.pending_length = length;
    e.pending_distance = distance;
  } else {
    add_code_literal(e, *at(e, e.position), out);
  }
  ++e.position;
}

// Codes while a whole longest match fits in the bytes taken, or to the end when finishing.
void code_available(Lh5Encoder& e, bool finishing, std::string& out) {
  int64_t reserve = finishing ? 0 : static_cast<int64_t>(LH5_MAX_MATCH);
  while (e.position < e.end - reserve) code_position(e, out);
}

// Drops history older than the window, so that a new piece fits.
void make_room(Lh5Encoder& e) {
  int64_t keep_from = std::max(e.base, e.position - static_cast<int64_t>(LH5_WINDOW));
  size_t drop = static_cast<size_t>(keep_from - e.base);
  if (drop == 0) return;
  std::memmove(e.buffer.data(), e.buffer.data() + drop, static_cast<size_t>(e.end - keep_from));
  e.base = keep_from;
}

}  // namespace

std::unique_ptr<Lh5Encoder, void (*)(Lh5Encoder*)> make_lh5_encoder() {
  return {new Lh5Encoder, [](Lh5Encoder* e) { delete e; }};
}

void lh5_encode(Lh5Encoder& e, const uint8_t* data, size_t size, std::string& out) {
  while (size > 0) {
    make_room(e);
    size_t room = BUFFER_SIZE - static_cast<size_t>(e.end - e.base);
    size_t piece = std::min(size, room);
    std::memcpy(e.buffer.data() + (e.end - e.base), data, piece);
    e.end += static_cast<int64_t>(piece);
    data += piece;
    size -= piece;
    code_available(e, false, out);
  }
}

void lh5_restart(Lh5Encoder& e) {
  // Positions go on rising, so everything in the chains is out of reach at once.
  e.base = e.position = e.end = e.inserted = e.end + static_cast<int64_t>(CHAIN_SIZE);
  e.pending = false;
  reset_blocks(e.blocks);
}

void lh5_finish(Lh5Encoder& e, std::string& out) {
  code_available(e, true, out);
  if (e.pending) add_code_match(e, e.pending_length, e.pending_distance, out);
  e.pending = false;
  flush_last_block(e.blocks, out);
}

}  // namespace adapters
