#include "adapters/archive/teledisk_lzhuf.hpp"

#include <cstdint>
#include <vector>

namespace adapters {

namespace {

constexpr int WINDOW = 4096;
constexpr int LOOKAHEAD = 60;
constexpr int THRESHOLD = 2;
constexpr int CHARACTERS = 256 - THRESHOLD + LOOKAHEAD;  // literals and match lengths
constexpr int TABLE = CHARACTERS * 2 - 1;                // nodes of the tree
constexpr int ROOT = TABLE - 1;
constexpr unsigned MAX_FREQUENCY = 0x8000;

// Reads the stream bit by bit, most significant bit first.
struct BitReader {
  const std::string& bytes;
  size_t bit = 0;
  bool exhausted() const { return bit >= bytes.size() * 8; }
  int next() {
    if (exhausted()) return 0;
    int value = (static_cast<uint8_t>(bytes[bit / 8]) >> (7 - bit % 8)) & 1;
    ++bit;
    return value;
  }
  int next_bits(int count) {
    int value = 0;
    for (int i = 0; i < count; ++i) value = (value << 1) | next();
    return value;
  }
};

// The adaptive tree: leaves are son[] values of TABLE and above, one per symbol.
struct HuffmanTree {
  std::vector<unsigned> frequency = std::vector<unsigned>(TABLE + 1);
  std::vector<int> parent = std::vector<int>(TABLE + CHARACTERS);
  std::vector<int> son = std::vector<int>(TABLE);
};

void start_tree(HuffmanTree& tree) {
  for (int i = 0; i < CHARACTERS; ++i) {
    tree.frequency[i] = 1;
    tree.son[i] = i + TABLE;
    tree.parent[i + TABLE] = i;
  }
  for (int i = 0, j = CHARACTERS; j <= ROOT; i += 2, ++j) {
    tree.frequency[j] = tree.frequency[i] + tree.frequency[i + 1];
    tree.son[j] = i;
    tree.parent[i] = tree.parent[i + 1] = j;
  }
  tree.frequency[TABLE] = 0xFFFF;
  tree.parent[ROOT] = 0;
}

// Halves the frequencies and rebuilds the tree once the root's count is at its limit.
void rebuild_tree(HuffmanTree& tree) {
  int j = 0;
  for (int i = 0; i < TABLE; ++i) {
    if (tree.son[i] >= TABLE) {
      tree.frequency[j] = (tree.frequency[i] + 1) / 2;
      tree.son[j] = tree.son[i];
      ++j;
    }
  }
  for (int i = 0, node = CHARACTERS; node < TABLE; i += 2, ++node) {
    unsigned sum = tree.frequency[i] + tree.frequency[i + 1];
    int k = node - 1;
    while (sum < tree.frequency[k]) --k;
    ++k;
    for (int m = node; m > k; --m) {
      tree.frequency[m] = tree.frequency[m - 1];
      tree.son[m] = tree.son[m - 1];
    }
    tree.frequency[k] = sum;
    tree.son[k] = i;
  }
  for (int i = 0; i < TABLE; ++i) {
    int k = tree.son[i];
    tree.parent[k] = i;
    if (k < TABLE) tree.parent[k + 1] = i;
  }
}

// Counts one more of the symbol and keeps the tree ordered by frequency.
void count_symbol(HuffmanTree& tree, int symbol) {
  if (tree.frequency[ROOT] == MAX_FREQUENCY) rebuild_tree(tree);
  int node = tree.parent[symbol + TABLE];
  do {
    unsigned count = ++tree.frequency[node];
    int other = node + 1;
    if (count > tree.frequency[other]) {
      while (count > tree.frequency[++other]) {
      }
      --other;
      tree.frequency[node] = tree.frequency[other];
      tree.frequency[other] = count;
      int i = tree.son[node];
      tree.parent[i] = other;
      if (i < TABLE) tree.parent[i + 1] = other;
      int j = tree.son[other];
      tree.son[other] = i;
      tree.parent[j] = node;
      if (j < TABLE) tree.parent[j + 1] = node;
      tree.son[node] = j;
      node = other;
    }
    node = tree.parent[node];
  } while (node != 0);
}

int decode_symbol(HuffmanTree& tree, BitReader& in) {
  int node = tree.son[ROOT];
  while (node < TABLE) node = tree.son[node + in.next()];
  int symbol = node - TABLE;
  count_symbol(tree, symbol);
  return symbol;
}

// The upper 6 bits of a position have a prefix code of 3 to 8 bits, read as the first
// byte's leading bits: code and length of every possible first byte.
struct PositionCodes {
  uint8_t upper[256];
  uint8_t length[256];
  PositionCodes() {
    // (values, bytes per value): 1 value of 32 bytes, 3 of 16, 8 of 8, 12 of 4, 24 of 2, 16 of 1.
    const int groups[][2] = {{1, 32}, {3, 16}, {8, 8}, {12, 4}, {24, 2}, {16, 1}};
    int at = 0, value = 0, bits = 3;
    for (const auto& group : groups) {
      for (int v = 0; v < group[0]; ++v, ++value) {
        for (int b = 0; b < group[1]; ++b, ++at) {
          upper[at] = static_cast<uint8_t>(value);
          length[at] = static_cast<uint8_t>(bits);
        }
      }
      ++bits;
    }
  }
};

int decode_position(BitReader& in) {
  static const PositionCodes codes;
  int first = in.next_bits(8);
  int low = first;
  for (int i = 0; i < codes.length[first] - 2; ++i) low = (low << 1) | in.next();
  return (codes.upper[first] << 6) | (low & 0x3F);
}

}  // namespace

bool expand_teledisk(const std::string& packed, size_t max_output, std::string& out) {
  HuffmanTree tree;
  start_tree(tree);
  std::vector<uint8_t> window(WINDOW + LOOKAHEAD - 1, ' ');
  int r = WINDOW - LOOKAHEAD;
  BitReader in{packed};
  out.clear();
  while (!in.exhausted()) {
    int symbol = decode_symbol(tree, in);
    int start = 0, length = 1;
    if (symbol >= 256) {
      start = (r - decode_position(in) - 1) & (WINDOW - 1);
      length = symbol - 255 + THRESHOLD;
    }
    for (int k = 0; k < length; ++k) {
      uint8_t value = symbol < 256 ? static_cast<uint8_t>(symbol) : window[(start + k) & (WINDOW - 1)];
      if (out.size() == max_output) return false;
      out += static_cast<char>(value);
      window[r] = value;
      r = (r + 1) & (WINDOW - 1);
    }
  }
  return true;
}

}  // namespace adapters
