// What shutting in a tool costs per call: `unzip -tqq` on a small ZIP started plainly, shut
// in with Landlock rules only, and shut in with the read-only view (bubblewrap), in turn
// within each round of the same run. Prints each way's median and spread (10th and 90th
// percentiles) and the median added per call and its ratio against the plain call.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/spawn.hpp"
#include "platform/write_confinement.hpp"
#include "tests/support/adapters_archives.hpp"
#include "tests/support/test_support.hpp"

namespace {

constexpr int ROUNDS = 300;
const std::string UNZIP = "/usr/bin/unzip";

enum class Way { PLAIN, RULES, VIEW };

double run_ms(const std::string& archive, Way way) {
  SpawnOptions options;
  options.program = UNZIP;
  options.argv = {UNZIP, "-tqq", archive};
  options.stdin_null = true;
  options.out.file = "/dev/null";
  options.err.file = "/dev/null";
  options.own_session = true;
  options.shut_in = way != Way::PLAIN;
  spawn_without_read_only_view(way == Way::RULES);
  auto start = std::chrono::steady_clock::now();
  SpawnResult result = spawn_and_wait(options);
  double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  if (result.end != SpawnEnd::EXITED || result.code != 0) {
    std::fprintf(stderr, "unzip did not succeed (%d %d)\n", static_cast<int>(result.end), result.code);
    std::exit(2);
  }
  return ms;
}

double percentile(std::vector<double> values, double share) {
  std::sort(values.begin(), values.end());
  return values[static_cast<size_t>(share * static_cast<double>(values.size() - 1))];
}

void print_way(const char* name, const std::vector<double>& ms, const std::vector<double>& plain) {
  std::vector<double> added;
  for (size_t i = 0; i < ms.size(); ++i) added.push_back(ms[i] - plain[i]);
  double median = percentile(ms, 0.5);
  std::printf("%-14s median %7.3f ms  p10 %7.3f  p90 %7.3f  added %+7.3f ms (p10 %+.3f, p90 %+.3f)  ratio %.2f\n", name,
              median, percentile(ms, 0.1), percentile(ms, 0.9), percentile(added, 0.5), percentile(added, 0.1),
              percentile(added, 0.9), median / percentile(plain, 0.5));
}

}  // namespace

int main() {
  if (!read_only_view_usable()) {
    std::fprintf(stderr, "bubblewrap is missing or user namespaces are refused: no view to measure\n");
    return 77;
  }
  TempDir dir;
  std::string archive = dir.at("SMALL.ZIP");
  write_file(archive, zip_bytes({{"README.TXT", "A small member, as most uploads hold.\n"}}));
  bool rules = write_confinement_available();
  std::vector<double> plain, ruled, viewed;
  for (int round = 0; round < ROUNDS; ++round) {
    plain.push_back(run_ms(archive, Way::PLAIN));
    if (rules) ruled.push_back(run_ms(archive, Way::RULES));
    viewed.push_back(run_ms(archive, Way::VIEW));
  }
  std::printf("unzip -tqq on a small ZIP, %d rounds\n", ROUNDS);
  print_way("plain", plain, plain);
  if (rules) print_way("landlock rules", ruled, plain);
  print_way("read-only view", viewed, plain);
  return 0;
}
