#include "adapters/archive/huffman_code.hpp"

#include <algorithm>
#include <numeric>

namespace adapters {

namespace {

struct Node {
  uint64_t weight;
  int parent;
};

// The used symbols, least frequent first (ties in symbol order, so the result is stable).
std::vector<int> used_symbols(std::span<const uint32_t> counts) {
  std::vector<int> symbols;
  for (size_t i = 0; i < counts.size(); ++i) {
    if (counts[i] != 0) symbols.push_back(static_cast<int>(i));
  }
  std::stable_sort(symbols.begin(), symbols.end(), [&](int a, int b) { return counts[a] < counts[b]; });
  return symbols;
}

// The depth of every leaf of a Huffman tree over the sorted leaves, built with two queues:
// the leaves in order and the joined nodes, which come out in order of weight as well.
std::vector<int> leaf_depths(std::span<const uint32_t> counts, const std::vector<int>& leaves) {
  std::vector<Node> nodes;
  for (int symbol : leaves) nodes.push_back({counts[symbol], -1});
  size_t next_leaf = 0, next_joined = leaves.size();
  auto take = [&]() {
    bool leaf = next_leaf < leaves.size() &&
                (next_joined >= nodes.size() || nodes[next_leaf].weight <= nodes[next_joined].weight);
    return static_cast<int>(leaf ? next_leaf++ : next_joined++);
  };
  for (size_t joins = 1; joins < leaves.size(); ++joins) {
    int a = take(), b = take();
    nodes.push_back({nodes[a].weight + nodes[b].weight, -1});
    nodes[a].parent = nodes[b].parent = static_cast<int>(nodes.size() - 1);
  }
  std::vector<int> depth(nodes.size(), 0);
  for (size_t i = nodes.size() - 1; i-- > 0;) depth[i] = depth[nodes[i].parent] + 1;
  depth.resize(leaves.size());
  return depth;
}

// Moves leaves deeper than the limit up to it, then deepens shallower leaves until the
// code space is exactly full again (as LHA does).
void limit_lengths(std::vector<int>& length_counts, int max_length) {
  for (size_t depth = max_length + 1; depth < length_counts.size(); ++depth) {
    length_counts[max_length] += length_counts[depth];
    length_counts[depth] = 0;
  }
  uint64_t space = 0;
  for (int depth = 1; depth <= max_length; ++depth) space += static_cast<uint64_t>(length_counts[depth]) << (max_length - depth);
  for (; space > (uint64_t{1} << max_length); --space) {
    --length_counts[max_length];
    for (int depth = max_length - 1; depth > 0; --depth) {
      if (length_counts[depth] != 0) {
        --length_counts[depth];
        length_counts[depth + 1] += 2;
        break;
      }
    }
  }
}

}  // namespace

std::vector<uint8_t> huffman_lengths(std::span<const uint32_t> counts, int max_length) {
  std::vector<uint8_t> lengths(counts.size(), 0);
  std::vector<int> leaves = used_symbols(counts);
  if (leaves.size() < 2) return lengths;
  std::vector<int> depths = leaf_depths(counts, leaves);
  std::vector<int> length_counts(std::max<size_t>(*std::max_element(depths.begin(), depths.end()), max_length) + 1, 0);
  for (int depth : depths) ++length_counts[depth];
  limit_lengths(length_counts, max_length);
  // The least frequent leaves take the longest codes.
  size_t leaf = 0;
  for (int depth = max_length; depth > 0; --depth) {
    for (int i = 0; i < length_counts[depth]; ++i) lengths[leaves[leaf++]] = static_cast<uint8_t>(depth);
  }
  return lengths;
}

bool canonical_codes(std::span<const uint8_t> lengths, std::vector<uint16_t>& codes) {
  uint32_t count[HUFFMAN_MAX_LENGTH + 2] = {};
  for (uint8_t length : lengths) {
    if (length > HUFFMAN_MAX_LENGTH) return false;
    ++count[length];
  }
  uint32_t next[HUFFMAN_MAX_LENGTH + 2] = {};
  uint32_t code = 0;
  for (int length = 1; length <= HUFFMAN_MAX_LENGTH; ++length) {
    next[length] = code;
    code = (code + count[length]) << 1;
    if (next[length] + count[length] > (uint32_t{1} << length)) return false;
  }
  codes.assign(lengths.size(), 0);
  for (size_t symbol = 0; symbol < lengths.size(); ++symbol) {
    if (lengths[symbol] != 0) codes[symbol] = static_cast<uint16_t>(next[lengths[symbol]]++);
  }
  return true;
}

}  // namespace adapters
