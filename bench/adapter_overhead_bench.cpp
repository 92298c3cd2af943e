// What one adapter call adds to the run of the Debian tool it wraps: `pkunzip.exe -t` on a
// tiny ZIP against `unzip -tqq` on it, and `pkunzip.exe -o` (safe unpacking through the
// private tree) against `unzip -j -o -qq -d`, started the same way, alternately, in the same
// run. The goal: at most 2 ms added per call. A ZIP of 4,000 members shows what the size
// watch and the walk of the private tree cost on a large archive.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/spawn.hpp"
#include "tests/support/adapters_archives.hpp"
#include "tests/support/test_support.hpp"

namespace fs = std::filesystem;

namespace {

constexpr int ROUNDS = 300;
constexpr int LARGE_ROUNDS = 7;
constexpr int LARGE_MEMBERS = 4000;
constexpr double TARGET_ADDED_MS = 2.0;
const std::string UNZIP = "/usr/bin/unzip";

struct Pair {
  const char* name;
  std::vector<std::string> adapter;  // argv, the program first
  std::vector<std::string> direct;
  std::string clean_dir;  // emptied after each run (the unpacked members)
  int rounds = ROUNDS;
  bool has_goal = true;   // the 2 ms goal is for small archives
};

double run_ms(const std::vector<std::string>& argv) {
  SpawnOptions options;
  options.program = argv[0];
  options.argv = argv;
  options.stdin_null = true;
  options.out.file = "/dev/null";
  options.err.file = "/dev/null";
  auto start = std::chrono::steady_clock::now();
  SpawnResult result = spawn_and_wait(options);
  double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  if (result.end != SpawnEnd::EXITED || result.code != 0) {
    std::fprintf(stderr, "%s did not succeed (%d %d)\n", argv[0].c_str(), static_cast<int>(result.end), result.code);
    std::exit(2);
  }
  return ms;
}

void empty_dir(const std::string& dir) {
  if (dir.empty()) return;
  for (const auto& entry : fs::directory_iterator(dir)) fs::remove_all(entry.path());
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

double percentile(std::vector<double> values, double share) {
  std::sort(values.begin(), values.end());
  return values[static_cast<size_t>(share * static_cast<double>(values.size() - 1))];
}

// Returns the median milliseconds added per call.
double measure(const Pair& pair) {
  std::vector<double> adapter_ms, direct_ms, added_ms;
  for (int round = 0; round < pair.rounds; ++round) {
    double adapter = run_ms(pair.adapter);
    empty_dir(pair.clean_dir);
    double direct = run_ms(pair.direct);
    empty_dir(pair.clean_dir);
    adapter_ms.push_back(adapter);
    direct_ms.push_back(direct);
    added_ms.push_back(adapter - direct);
  }
  double added = median(added_ms);
  std::printf("%s, %d rounds\n", pair.name, pair.rounds);
  std::printf("  adapter %.2f ms, unzip alone %.2f ms (medians); ratio %.2f\n", median(adapter_ms),
              median(direct_ms), median(adapter_ms) / median(direct_ms));
  std::printf("  added per call: median %.2f ms, 10th to 90th percentile %.2f to %.2f ms", added,
              percentile(added_ms, 0.1), percentile(added_ms, 0.9));
  if (pair.has_goal) std::printf(" (goal at most %.1f)", TARGET_ADDED_MS);
  std::printf("\n");
  return added;
}

}  // namespace

// An optional argument names another directory of built adapters to measure (an older build).
int main(int argc, char** argv) {
  if (!fs::exists(UNZIP)) {
    std::fprintf(stderr, "%s is not installed\n", UNZIP.c_str());
    return 77;
  }
  TempDir dir;
  write_file(dir.at("TINY.ZIP"), zip_bytes({{"README.TXT", "A tiny member.\r\n"}}));
  std::vector<TestMember> many;
  for (int i = 0; i < LARGE_MEMBERS; ++i) many.push_back({"F" + std::to_string(i) + ".TXT", "member " + std::to_string(i)});
  write_file(dir.at("LARGE.ZIP"), zip_bytes(many));
  fs::create_directories(dir.at("WORK"));
  std::string pkunzip = std::string(argc > 1 ? argv[1] : ADAPTERS_DIR) + "/pkunzip.exe";
  const Pair pairs[] = {
      {"test: pkunzip.exe -t against unzip -tqq", {pkunzip, "-t", dir.at("TINY.ZIP")},
       {UNZIP, "-tqq", dir.at("TINY.ZIP")}, ""},
      {"unpack: pkunzip.exe -o against unzip -j -o -qq -d", {pkunzip, "-o", dir.at("TINY.ZIP"), dir.at("WORK")},
       {UNZIP, "-j", "-o", "-qq", dir.at("TINY.ZIP"), "-d", dir.at("WORK")}, dir.at("WORK")},
      {"unpack of 4,000 members: pkunzip.exe -o against unzip -j -o -qq -d",
       {pkunzip, "-o", dir.at("LARGE.ZIP"), dir.at("WORK")},
       {UNZIP, "-j", "-o", "-qq", dir.at("LARGE.ZIP"), "-d", dir.at("WORK")}, dir.at("WORK"), LARGE_ROUNDS, false},
  };
  bool within = true;
  for (const Pair& pair : pairs) {
    double added = measure(pair);
    if (pair.has_goal) within = added <= TARGET_ADDED_MS && within;
  }
  return within ? 0 : 1;
}
