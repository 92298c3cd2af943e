// What an archive's test costs through its adapter against its Debian tool run directly,
// in the same run: LHA.EXE t against lhasa t on 10 and 3,000 packed members (level 1
// headers, which the adapter tests on its own reading alone, and the same members under
// level 3 headers, which still get lhasa's test beside it), and the floor of the small
// archive (one member) for ARJ, LZH, ARC and ZOO. Beside each, two
// baselines say what part of the cost is only starting programs: one start of a bare
// static program, and one start of it in the read-only view (bubblewrap) that the
// adapters shut every tool reading an archive in. Each round runs every side once, the
// order turned by one each round; figures are medians with the quartiles.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench/bench_support.hpp"
#include "platform/read_only_view.hpp"
#include "tests/support/adapters_archives.hpp"
#include "tests/support/lzh_shapes.hpp"
#include "tests/support/test_support.hpp"

namespace fs = std::filesystem;

namespace {

constexpr double LZH_GOAL = 1.5;
constexpr int SMALL_ROUNDS = 101;
constexpr int LARGE_ROUNDS = 31;
const std::string LHASA = "/usr/bin/lhasa";

struct Quartiles {
  double low = 0, median = 0, high = 0;
};

Quartiles quartiles_of(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  auto at = [&](double share) { return values[static_cast<size_t>(share * static_cast<double>(values.size() - 1))]; };
  return {at(0.25), at(0.5), at(0.75)};
}

std::string quartile_text(const Quartiles& q) {
  char text[96];
  std::snprintf(text, sizeof text, "%.2f (%.2f to %.2f)", q.median, q.low, q.high);
  return text;
}

double run_ms(const std::vector<std::string>& argv) {
  double start = seconds_now();
  int code = run_quietly(argv[0], std::vector<std::string>(argv.begin() + 1, argv.end()));
  double ms = (seconds_now() - start) * 1000;
  if (code != 0) std::fprintf(stderr, "%s exited %d\n", argv[0].c_str(), code);
  return ms;
}

// The sides of one comparison, each an argv: the adapter, the tool, the bare start and the
// bare start in the view.
struct Sides {
  std::vector<std::vector<std::string>> argv;
};

// Every side's times, the rounds interleaved.
std::vector<std::vector<double>> measure(const Sides& sides, int rounds) {
  std::vector<std::vector<double>> times(sides.argv.size());
  for (int round = 0; round < rounds; ++round) {
    for (size_t k = 0; k < sides.argv.size(); ++k) {
      size_t side = (k + static_cast<size_t>(round)) % sides.argv.size();
      times[side].push_back(run_ms(sides.argv[side]));
    }
  }
  return times;
}

std::vector<double> ratios(const std::vector<double>& over, const std::vector<double>& under) {
  std::vector<double> result;
  for (size_t i = 0; i < over.size(); ++i) result.push_back(over[i] / under[i]);
  return result;
}

std::vector<double> differences(const std::vector<double>& over, const std::vector<double>& under) {
  std::vector<double> result;
  for (size_t i = 0; i < over.size(); ++i) result.push_back(over[i] - under[i]);
  return result;
}

struct Bare {
  std::vector<std::string> plain;
  std::vector<std::string> viewed;
};

// Returns whether the ratio met the goal (no goal: 0).
bool report(const char* what, const Sides& sides, int rounds, double goal) {
  std::vector<std::vector<double>> t = measure(sides, rounds);
  Quartiles ratio = quartiles_of(ratios(t[0], t[1]));
  std::printf("%s, %d rounds\n", what, rounds);
  std::printf("  adapter %.2f ms, tool %.2f ms, bare start %.2f ms, bare start in the view %.2f ms (medians)\n",
              quartiles_of(t[0]).median, quartiles_of(t[1]).median, quartiles_of(t[2]).median,
              quartiles_of(t[3]).median);
  std::printf("  adapter / tool: %s%s\n", quartile_text(ratio).c_str(),
              goal > 0 ? (ratio.median <= goal ? " (goal met)" : " (over the goal)") : "");
  std::printf("  added per call: %s ms; in bare starts: %s; the view alone adds %s ms\n",
              quartile_text(quartiles_of(differences(t[0], t[1]))).c_str(),
              quartile_text(quartiles_of(ratios(differences(t[0], t[1]), t[2]))).c_str(),
              quartile_text(quartiles_of(differences(t[3], t[2]))).c_str());
  return goal <= 0 || ratio.median <= goal;
}

// An LZH archive of count small text members, packed by the adapter's own packer.
std::string packed_lzh(const TempDir& work, const std::string& lha, size_t count) {
  std::string source = work.at("src" + std::to_string(count));
  for (size_t i = 0; i < count; ++i) {
    std::string text = "member " + std::to_string(i) + " of a benchmark archive\r\n";
    write_file(source + "/F" + std::to_string(i) + ".TXT", text);
  }
  std::string archive = work.at("A" + std::to_string(count) + ".LZH");
  run_quietly(lha, {"a", "/n2", archive, source + "/*.TXT"});
  fs::remove_all(source);
  return archive;
}

// The same members as packed_lzh's, -lh5- under level 3 headers.
std::string level3_lzh(const TempDir& work, size_t count) {
  std::string bytes;
  for (size_t i = 0; i < count; ++i) {
    std::string text = "member " + std::to_string(i) + " of a benchmark archive\r\n";
    bytes += lzh_level3({"F" + std::to_string(i) + ".TXT", text, "-lh5-"});
  }
  std::string archive = work.at("L3_" + std::to_string(count) + ".LZH");
  write_file(archive, bytes + lzh_end());
  return archive;
}

struct Floor {
  const char* format;
  const char* adapter;
  std::vector<std::string> adapter_words;  // before the archive
  std::string tool;
  std::vector<std::string> tool_words;
  std::string (*bytes)(const std::vector<TestMember>&);
  const char* name;
};

std::string lzh_level1(const std::vector<TestMember>& members) { return lzh_bytes(members, 1); }

const Floor FLOORS[] = {
    {"ARJ", "arj.exe", {"t"}, "/usr/bin/arj", {"t"}, arj_bytes, "GAME.ARJ"},
    {"LZH", "lha.exe", {"t", "-m", "/n2"}, LHASA, {"t"}, lzh_level1, "GAME.LZH"},
    {"ARC", "pkunpak.exe", {"-t"}, "/usr/bin/nomarch", {"-t"}, arc_bytes, "GAME.ARC"},
    {"ZOO", "zoo.exe", {"-test"}, "/usr/bin/lsar", {"-t"}, zoo_bytes, "GAME.ZOO"},
};

std::vector<std::string> with(std::vector<std::string> words, const std::string& program, const std::string& last) {
  words.insert(words.begin(), program);
  words.push_back(last);
  return words;
}

}  // namespace

// With arguments, only the parts named: lzh, floor; an argument starting with '/' names
// another directory of built adapters to measure (an older build).
int main(int argc, char** argv) {
  std::string adapters = ADAPTERS_DIR;
  std::vector<std::string> parts;
  for (int i = 1; i < argc; ++i) {
    if (argv[i][0] == '/') {
      adapters = argv[i];
    } else {
      parts.push_back(argv[i]);
    }
  }
  auto wanted = [&](const std::string& part) {
    return parts.empty() || std::find(parts.begin(), parts.end(), part) != parts.end();
  };
  TempDir work;
  Bare bare = {{BARE_START_PATH}, read_only_view_words("", "", BARE_START_PATH, {BARE_START_PATH})};
  if (!read_only_view_installed()) bare.viewed = bare.plain;
  bool met = true;
  if (wanted("lzh")) {
    for (size_t count : {10, 3000}) {
      std::string archive = packed_lzh(work, adapters + "/lha.exe", count);
      Sides sides = {
          {{adapters + "/lha.exe", "t", "-m", "/n2", archive}, {LHASA, "t", archive}, bare.plain, bare.viewed}};
      std::string what = "LHA.EXE t against lhasa t, " + std::to_string(count) + " packed members";
      met = report(what.c_str(), sides, count > 100 ? LARGE_ROUNDS : SMALL_ROUNDS, LZH_GOAL) && met;
      std::string level3 = level3_lzh(work, count);
      Sides beside = {
          {{adapters + "/lha.exe", "t", "-m", "/n2", level3}, {LHASA, "t", level3}, bare.plain, bare.viewed}};
      what = "LHA.EXE t against lhasa t, " + std::to_string(count) + " packed members, level 3 (lhasa's test beside)";
      report(what.c_str(), beside, count > 100 ? LARGE_ROUNDS : SMALL_ROUNDS, 0);
    }
  }
  if (wanted("floor")) {
    for (const Floor& floor : FLOORS) {
      std::string archive = work.at(floor.name);
      write_file(archive, floor.bytes({{"README.TXT", "A small member of a small archive.\r\n"}}));
      Sides sides = {{with(floor.adapter_words, adapters + "/" + floor.adapter, archive),
                      with(floor.tool_words, floor.tool, archive), bare.plain, bare.viewed}};
      std::string what = std::string(floor.format) + ": " + floor.adapter + " against " + floor.tool + ", one member";
      report(what.c_str(), sides, SMALL_ROUNDS, 0);
    }
  }
  return met ? 0 : 1;
}
