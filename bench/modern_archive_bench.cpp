// 7Z.EXE t against the bare tool on the same archive, alternately in the same run: `7z t`
// on a small 7z and on one of 100 MB, `lsar -t` (unar's test) and `bsdtar -xOf` (what 7Z
// runs) on RAR 5 and RAR 4 archives of libarchive's tests. The adapter adds lsar's listing,
// the content sniffing and the counted stream. Ratios of each round, median and range.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_support.hpp"
#include "tests/support/test_support.hpp"

namespace fs = std::filesystem;

namespace {

constexpr int SMALL_ROUNDS = 41;
constexpr int LARGE_ROUNDS = 5;
constexpr size_t LARGE_BYTES = 100u << 20;
const std::string SEVENZIP = "/usr/bin/7z";

struct Pair {
  std::string name;
  std::vector<std::string> adapter;  // the program first
  std::vector<std::string> bare;
  int rounds;
};

double timed(const std::vector<std::string>& argv) {
  double start = seconds_now();
  int code = run_quietly(argv[0], std::vector<std::string>(argv.begin() + 1, argv.end()));
  double took = seconds_now() - start;
  if (code != 0) {
    std::fprintf(stderr, "%s ended with %d\n", argv[0].c_str(), code);
    std::exit(2);
  }
  return took;
}

void measure(const Pair& pair) {
  std::vector<double> ratios, adapter_ms, bare_ms;
  for (int round = 0; round < pair.rounds; ++round) {
    double bare = timed(pair.bare);
    double adapter = timed(pair.adapter);
    ratios.push_back(adapter / bare);
    adapter_ms.push_back(adapter * 1000);
    bare_ms.push_back(bare * 1000);
  }
  std::printf("%s, %d rounds\n  ratio %s; adapter %s ms, bare %s ms\n", pair.name.c_str(), pair.rounds,
              spread_text(spread_of(ratios)).c_str(), spread_text(spread_of(adapter_ms), "%.1f").c_str(),
              spread_text(spread_of(bare_ms), "%.1f").c_str());
}

// Text that 7-Zip packs about tenfold: a large archive that takes a while to decode.
std::string varied_text(size_t bytes) {
  std::string text;
  text.reserve(bytes + 64);
  for (size_t i = 0; text.size() < bytes; ++i) text += "record " + std::to_string(i * 2654435761u % 1000003) + "\n";
  return text;
}

void pack_7z(const std::string& dir, const std::string& archive, const std::vector<std::string>& names) {
  std::vector<std::string> args = {"a", "-bd", "-mx1", archive};
  args.insert(args.end(), names.begin(), names.end());
  if (run_quietly(SEVENZIP, args, "", dir) != 0) {
    std::fprintf(stderr, "7z a failed\n");
    std::exit(2);
  }
}

}  // namespace

int main() {
  for (const char* tool : {"/usr/bin/7z", "/usr/bin/lsar", "/usr/bin/bsdtar"}) {
    if (!fs::exists(tool)) {
      std::fprintf(stderr, "%s is not installed\n", tool);
      return 77;
    }
  }
  TempDir dir;
  write_file(dir.at("src/README.TXT"), "A small upload.\r\n");
  write_file(dir.at("src/GAME.DAT"), varied_text(60000));
  write_file(dir.at("big/BIG.DAT"), varied_text(LARGE_BYTES));
  pack_7z(dir.at("src"), dir.at("SMALL.7z"), {"README.TXT", "GAME.DAT"});
  pack_7z(dir.at("big"), dir.at("LARGE.7z"), {"BIG.DAT"});
  fs::remove_all(dir.at("big"));
  std::string adapter = std::string(ADAPTERS_DIR) + "/7z.exe";
  std::string rar5 = std::string(SOURCE_DIR) + "/tests/data/rar/rar5_multiple_files.rar";
  std::string rar4 = std::string(SOURCE_DIR) + "/tests/data/rar/rar.rar";
  const Pair pairs[] = {
      {"small 7z: 7Z.EXE t against 7z t", {adapter, "t", dir.at("SMALL.7z")}, {SEVENZIP, "t", dir.at("SMALL.7z")},
       SMALL_ROUNDS},
      {"RAR 5: 7Z.EXE t against lsar -t", {adapter, "t", rar5}, {"/usr/bin/lsar", "-t", rar5}, SMALL_ROUNDS},
      {"RAR 5: 7Z.EXE t against bsdtar -xOf", {adapter, "t", rar5}, {"/usr/bin/bsdtar", "-xOf", rar5}, SMALL_ROUNDS},
      {"RAR 4: 7Z.EXE t against lsar -t", {adapter, "t", rar4}, {"/usr/bin/lsar", "-t", rar4}, SMALL_ROUNDS},
      {"100 MB 7z: 7Z.EXE t against 7z t", {adapter, "t", dir.at("LARGE.7z")}, {SEVENZIP, "t", dir.at("LARGE.7z")},
       LARGE_ROUNDS},
  };
  for (const Pair& pair : pairs) measure(pair);
  return 0;
}
