// 7Z.EXE t against the bare tool on the same archive, alternately in the same run: `7z t`
// on a small 7z and on one of 100 MB, `lsar -t` (unar's test) and `bsdtar -xOf` (what 7Z
// runs) on RAR 5 and RAR 4 archives of libarchive's tests, `tar -xzOf` on a small tar.gz.
// The adapter adds the listing (shut in, beside the shut-in test for a streamed kind), the
// content sniffing and the counted stream. Ratios of each round, median and range.
// Given another build's adapters directory (modern_archive_bench OLD_TOOLS_DIR), its 7z.exe
// runs in the same rounds too, for a before and after.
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
  std::vector<std::string> args;  // after the adapter's name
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

struct Side {
  const char* label;
  std::string adapter;  // the 7z.exe to time; "" leaves the side out
  std::vector<double> ratios, ms;
};

std::vector<std::string> adapter_call(const std::string& adapter, const std::vector<std::string>& args) {
  std::vector<std::string> argv = {adapter};
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}

// Each round times the bare tool, then the adapters, the order of the adapters turning.
void measure(const Pair& pair, const std::vector<std::string>& adapters) {
  std::vector<Side> sides;
  for (size_t i = 0; i < adapters.size(); ++i) sides.push_back({i == 0 ? "this build" : "older build", adapters[i]});
  std::vector<double> bare_ms;
  for (int round = 0; round < pair.rounds; ++round) {
    double bare = timed(pair.bare);
    bare_ms.push_back(bare * 1000);
    for (size_t k = 0; k < sides.size(); ++k) {
      Side& side = sides[(k + static_cast<size_t>(round)) % sides.size()];
      double took = timed(adapter_call(side.adapter, pair.args));
      side.ratios.push_back(took / bare);
      side.ms.push_back(took * 1000);
    }
  }
  std::printf("%s, %d rounds; bare %s ms\n", pair.name.c_str(), pair.rounds,
              spread_text(spread_of(bare_ms), "%.1f").c_str());
  for (const Side& side : sides) {
    std::printf("  %s: ratio %s; adapter %s ms\n", side.label, spread_text(spread_of(side.ratios)).c_str(),
                spread_text(spread_of(side.ms), "%.1f").c_str());
  }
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

int main(int argc, char** argv) {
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
  std::vector<std::string> adapters = {std::string(ADAPTERS_DIR) + "/7z.exe"};
  if (argc > 1) adapters.push_back(std::string(argv[1]) + "/7z.exe");
  std::string rar5 = std::string(SOURCE_DIR) + "/tests/data/rar/rar5_multiple_files.rar";
  std::string rar4 = std::string(SOURCE_DIR) + "/tests/data/rar/rar.rar";
  if (run_quietly("/usr/bin/tar", {"-czf", dir.at("SMALL.TGZ"), "-C", dir.at("src"), "README.TXT", "GAME.DAT"}) != 0) {
    std::fprintf(stderr, "tar -czf failed\n");
    return 2;
  }
  const Pair pairs[] = {
      {"small 7z: 7Z.EXE t against 7z t", {"t", dir.at("SMALL.7z")}, {SEVENZIP, "t", dir.at("SMALL.7z")}, SMALL_ROUNDS},
      {"RAR 5: 7Z.EXE t against lsar -t", {"t", rar5}, {"/usr/bin/lsar", "-t", rar5}, SMALL_ROUNDS},
      {"RAR 5: 7Z.EXE t against bsdtar -xOf", {"t", rar5}, {"/usr/bin/bsdtar", "-xOf", rar5}, SMALL_ROUNDS},
      {"RAR 4: 7Z.EXE t against lsar -t", {"t", rar4}, {"/usr/bin/lsar", "-t", rar4}, SMALL_ROUNDS},
      {"small tar.gz: 7Z.EXE t against tar -xzOf", {"t", dir.at("SMALL.TGZ")},
       {"/usr/bin/tar", "-xzOf", dir.at("SMALL.TGZ")}, SMALL_ROUNDS},
      {"100 MB 7z: 7Z.EXE t against 7z t", {"t", dir.at("LARGE.7z")}, {SEVENZIP, "t", dir.at("LARGE.7z")},
       LARGE_ROUNDS},
  };
  for (const Pair& pair : pairs) measure(pair, adapters);
  return 0;
}
