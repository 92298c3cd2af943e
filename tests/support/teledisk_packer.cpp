#include "tests/support/teledisk_packer.hpp"

#include <cstdint>
#include <vector>

namespace {

constexpr int WINDOW = 4096;
constexpr int LOOKAHEAD = 60;
constexpr int CHARACTERS = 256 - 2 + LOOKAHEAD;
constexpr int TABLE = CHARACTERS * 2 - 1;
constexpr int ROOT = TABLE - 1;
constexpr int MIN_MATCH = 3;
constexpr int FARTHEST = WINDOW - LOOKAHEAD;

struct Bits {
  std::string bytes;
  int used = 8;
  void put(int bit) {
    if (used == 8) {
      bytes += '\0';
      used = 0;
    }
    if (bit) bytes.back() = static_cast<char>(bytes.back() | (0x80 >> used));
    ++used;
  }
  void put(int value, int count) {
    for (int i = count - 1; i >= 0; --i) put((value >> i) & 1);
  }
};

// The adaptive tree, kept exactly as the decoder keeps it.
struct Tree {
  std::vector<unsigned> freq = std::vector<unsigned>(TABLE + 1);
  std::vector<int> prnt = std::vector<int>(TABLE + CHARACTERS);
  std::vector<int> son = std::vector<int>(TABLE);

  Tree() {
    for (int i = 0; i < CHARACTERS; ++i) {
      freq[i] = 1;
      son[i] = i + TABLE;
      prnt[i + TABLE] = i;
    }
    for (int i = 0, j = CHARACTERS; j <= ROOT; i += 2, ++j) {
      freq[j] = freq[i] + freq[i + 1];
      son[j] = i;
      prnt[i] = prnt[i + 1] = j;
    }
    freq[TABLE] = 0xFFFF;
    prnt[ROOT] = 0;
  }

  void reconstruct() {
    int j = 0;
    for (int i = 0; i < TABLE; ++i) {
      if (son[i] >= TABLE) {
        freq[j] = (freq[i] + 1) / 2;
        son[j++] = son[i];
      }
    }
    for (int i = 0, n = CHARACTERS; n < TABLE; i += 2, ++n) {
      unsigned f = freq[i] + freq[i + 1];
      int k = n - 1;
      while (f < freq[k]) --k;
      ++k;
      freq.erase(freq.begin() + n);
      freq.insert(freq.begin() + k, f);
      son.erase(son.begin() + n);
      son.insert(son.begin() + k, i);
    }
    for (int i = 0; i < TABLE; ++i) {
      int k = son[i];
      prnt[k] = i;
      if (k < TABLE) prnt[k + 1] = i;
    }
  }

  void update(int c) {
    if (freq[ROOT] == 0x8000) reconstruct();
    c = prnt[c + TABLE];
    do {
      unsigned k = ++freq[c];
      int l = c + 1;
      if (k > freq[l]) {
        while (k > freq[++l]) {
        }
        --l;
        freq[c] = freq[l];
        freq[l] = k;
        int i = son[c];
        prnt[i] = l;
        if (i < TABLE) prnt[i + 1] = l;
        int j = son[l];
        son[l] = i;
        prnt[j] = c;
        if (j < TABLE) prnt[j + 1] = c;
        son[c] = j;
        c = l;
      }
    } while ((c = prnt[c]) != 0);
  }

  void encode(int c, Bits& out) {
    std::vector<int> path;
    for (int k = prnt[c + TABLE]; k != ROOT; k = prnt[k]) path.push_back(k & 1);
    for (size_t i = path.size(); i-- > 0;) out.put(path[i]);
    update(c);
  }
};

// The prefix code of a position's upper 6 bits: the leading bits of the first byte that
// decodes to it, 3 to 8 of them.
void encode_position(int position, Bits& out) {
  const int groups[][2] = {{1, 32}, {3, 16}, {8, 8}, {12, 4}, {24, 2}, {16, 1}};
  int upper = position >> 6, first_byte = 0, value = 0, length = 3;
  for (const auto& group : groups) {
    if (upper < value + group[0]) {
      first_byte += (upper - value) * group[1];
      break;
    }
    first_byte += group[0] * group[1];
    value += group[0];
    ++length;
  }
  out.put(first_byte >> (8 - length), length);
  out.put(position & 0x3F, 6);
}

// The longest earlier run (at most LOOKAHEAD bytes, at most FARTHEST back) equal to the
// bytes at at; its length and distance.
void longest_match(const std::string& plain, size_t at, int& length, int& distance) {
  length = 0;
  for (int back = 1; back <= FARTHEST && static_cast<size_t>(back) <= at; ++back) {
    int n = 0;
    while (n < LOOKAHEAD && at + n < plain.size() && plain[at + n] == plain[at - back + n]) ++n;
    if (n > length) {
      length = n;
      distance = back;
    }
  }
}

}  // namespace

std::string teledisk_pack(const std::string& plain) {
  Tree tree;
  Bits out;
  for (size_t at = 0; at < plain.size();) {
    int length = 0, distance = 0;
    longest_match(plain, at, length, distance);
    if (length >= MIN_MATCH) {
      tree.encode(255 - 2 + length, out);
      encode_position(distance - 1, out);
      at += length;
    } else {
      tree.encode(static_cast<uint8_t>(plain[at]), out);
      ++at;
    }
  }
  return out.bytes;
}
