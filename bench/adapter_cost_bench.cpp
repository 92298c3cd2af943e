// What the archiver adapters cost against the Debian tools they wrap, in the same run:
// pkunzip.exe unpacking and testing ZIP archives of 10 to 20,000 small members against
// unzip doing the same; the header check of 4,000 link members against 4,000 plain ones;
// recom.exe replacing the comment of a 1 GB archive against zip -z (recom.exe syncs the
// new archive before its rename, zip -z does not), with what one more sync of the result
// adds. Each round runs both sides back to back; the figure is the
// median of the rounds' ratios, with the lowest and highest.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "adapters/archive/header_reader.hpp"
#include "adapters/archive/members.hpp"
#include "adapters/archive/read_zip_headers.hpp"
#include "adapters/common/host_tool.hpp"
#include "adapters/common/messages.hpp"
#include "adapters/common/outcome.hpp"
#include "bench/bench_support.hpp"
#include "tests/support/adapters_archives.hpp"
#include "tests/support/test_support.hpp"

using namespace adapters;

namespace fs = std::filesystem;

namespace {

constexpr double GOAL = 1.2;
constexpr size_t MEMBER_COUNTS[] = {10, 1000, 4000, 20000};
constexpr size_t LINK_MEMBERS = 4000;
constexpr size_t RECOM_PARTS = 4;
constexpr size_t RECOM_PART_BYTES = 250'000'000;
constexpr int RECOM_ROUNDS = 9;
const std::string UNZIP = "/usr/bin/unzip";
const std::string ZIP = "/usr/bin/zip";

bool all_met = true;

void report(const char* what, const Spread& ratios, double adapter_seconds, double tool_seconds) {
  bool met = ratios.median <= GOAL;
  all_met = all_met && met;
  std::printf("%-44s adapter %8.4f s  tool %8.4f s  ratio %s %s\n", what, adapter_seconds, tool_seconds,
              spread_text(ratios).c_str(), met ? "" : "(over the goal)");
}

// The adapters with their own settings: a member limit above the largest archive here.
struct Adapters {
  TempDir dir;
  explicit Adapters(const std::string& from) {
    for (const auto& entry : fs::directory_iterator(from)) {
      if (entry.path().extension() == ".exe") fs::copy_file(entry.path(), dir.at(entry.path().filename()));
    }
    write_file(dir.at("adapters.ini"), "max_members = 30000\n");
  }
  std::string at(const std::string& name) const { return dir.at(name); }
};

// A ZIP archive of count small text members, made by zip itself.
std::string make_zip(const TempDir& work, size_t count) {
  std::string source = work.at("src" + std::to_string(count));
  std::string list;
  for (size_t i = 0; i < count; ++i) {
    std::string name = "F" + std::to_string(i) + ".TXT";
    write_file(source + "/" + name, "member " + std::to_string(i) + " of a benchmark archive\r\n");
    list += name + "\n";
  }
  write_file(work.at("list.txt"), list);
  std::string archive = work.at("A" + std::to_string(count) + ".ZIP");
  run_quietly(ZIP, {"-q", "-@", archive}, work.at("list.txt"), source);
  fs::remove_all(source);
  return archive;
}

void fresh_dir(const std::string& path) {
  fs::remove_all(path);
  fs::create_directories(path);
}

double timed_run(const std::string& program, const std::vector<std::string>& args, const std::string& input = "") {
  double start = seconds_now();
  run_quietly(program, args, input);
  return seconds_now() - start;
}

// One side's time, the other's run just before or just after it: the rounds alternate
// which side goes first, so that neither always finds the caches warmed by the other.
struct RoundPair {
  double adapter = 0;
  double tool = 0;
};

template <typename AdapterRun, typename ToolRun>
RoundPair run_pair(int round, const AdapterRun& adapter, const ToolRun& tool) {
  RoundPair pair;
  if (round % 2 == 0) {
    pair.adapter = adapter();
    pair.tool = tool();
  } else {
    pair.tool = tool();
    pair.adapter = adapter();
  }
  return pair;
}

int rounds_for(size_t count) { return count >= 4000 ? 9 : count >= 1000 ? 31 : 61; }

void bench_zip_size(const Adapters& adapters, const TempDir& work, size_t count) {
  std::string archive = make_zip(work, count);
  std::string ours = work.at("ours"), theirs = work.at("theirs");
  int rounds = rounds_for(count);
  std::vector<double> unpack_ratios, test_ratios;
  double unpack_adapter = 1e9, unpack_tool = 1e9, test_adapter = 1e9, test_tool = 1e9;
  for (int round = 0; round < rounds; ++round) {
    fresh_dir(ours);
    fresh_dir(theirs);
    RoundPair unpack = run_pair(
        round, [&] { return timed_run(adapters.at("pkunzip.exe"), {"-o", archive, ours}); },
        [&] { return timed_run(UNZIP, {"-j", "-o", "-qq", archive, "-d", theirs}); });
    if (list_dir(ours).size() != count || list_dir(theirs).size() != count) {
      std::printf("unpacking %zu members made %zu and %zu files\n", count, list_dir(ours).size(), list_dir(theirs).size());
      all_met = false;
    }
    unpack_ratios.push_back(unpack.adapter / unpack.tool);
    unpack_adapter = std::min(unpack_adapter, unpack.adapter);
    unpack_tool = std::min(unpack_tool, unpack.tool);
    RoundPair test = run_pair(
        round, [&] { return timed_run(adapters.at("pkunzip.exe"), {"-t", archive}); },
        [&] { return timed_run(UNZIP, {"-tqq", archive}); });
    test_ratios.push_back(test.adapter / test.tool);
    test_adapter = std::min(test_adapter, test.adapter);
    test_tool = std::min(test_tool, test.tool);
  }
  fs::remove_all(ours);
  fs::remove_all(theirs);
  std::string what = "unpack " + std::to_string(count) + " members";
  report(what.c_str(), spread_of(unpack_ratios), unpack_adapter, unpack_tool);
  what = "test " + std::to_string(count) + " members";
  report(what.c_str(), spread_of(test_ratios), test_adapter, test_tool);
}

// The whole header check: reading the headers (and the links' targets) and checking them.
double read_and_check_seconds(const std::string& archive, int repeats) {
  double start = seconds_now();
  for (int i = 0; i < repeats; ++i) {
    MemberList list;
    if (read_and_check_members(archive, read_zip_headers, list) != Outcome::OK) std::printf("the check refused %s\n", archive.c_str());
  }
  return (seconds_now() - start) / repeats;
}

// The checks of the members alone, on headers read once.
double check_seconds(const std::string& archive, int repeats) {
  MemberList list;
  read_and_check_members(archive, read_zip_headers, list);
  double start = seconds_now();
  for (int i = 0; i < repeats; ++i) {
    if (check_members(list) != Outcome::OK) std::printf("the check refused %s\n", archive.c_str());
  }
  return (seconds_now() - start) / repeats;
}

struct Comparison {
  std::vector<double> ratios;
  double first_best = 1e9;
  double second_best = 1e9;
  void add(double first, double second) {
    ratios.push_back(first / second);
    first_best = std::min(first_best, first);
    second_best = std::min(second_best, second);
  }
  void print(const char* what, bool counts) const {
    Spread spread = spread_of(ratios);
    bool met = spread.median <= GOAL;
    if (counts) all_met = all_met && met;
    std::printf("%-44s links %8.4f s  plain %8.4f s  ratio %s%s\n", what, first_best, second_best,
                spread_text(spread).c_str(), !counts || met ? "" : " (over the goal)");
  }
};

// Links to a name inside against plain members, of the same count and names.
void bench_link_check(const Adapters& adapters, const TempDir& work) {
  std::vector<TestMember> links, plain;
  for (size_t i = 0; i < LINK_MEMBERS; ++i) {
    std::string name = "D" + std::to_string(i % 40) + "/L" + std::to_string(i) + ".TXT";
    links.push_back({name, "TARGET.TXT", true});
    plain.push_back({name, "TARGET.TXT"});
  }
  std::string link_archive = work.at("LINKS.ZIP"), plain_archive = work.at("PLAIN.ZIP");
  write_file(link_archive, zip_bytes(links));
  write_file(plain_archive, zip_bytes(plain));
  Comparison check, whole, test;
  for (int round = 0; round < 31; ++round) {
    check.add(check_seconds(link_archive, 20), check_seconds(plain_archive, 20));
    whole.add(read_and_check_seconds(link_archive, 10), read_and_check_seconds(plain_archive, 10));
    RoundPair pair = run_pair(
        round, [&] { return timed_run(adapters.at("pkunzip.exe"), {"-t", link_archive}); },
        [&] { return timed_run(adapters.at("pkunzip.exe"), {"-t", plain_archive}); });
    test.add(pair.adapter, pair.tool);
  }
  // What checking an archive costs is the whole test; the parts are shown for what they
  // cost alone (a link's check does more than a plain member's, and the tool runs
  // meanwhile).
  test.print("pkunzip.exe -t, 4000 links against 4000 plain", true);
  check.print("  the member check alone", false);
  whole.print("  the header reading and check alone", false);
}

double fsync_seconds(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY);
  double start = seconds_now();
  fsync(fd);
  double elapsed = seconds_now() - start;
  close(fd);
  return elapsed;
}

void bench_recom(const Adapters& adapters, const TempDir& work) {
  std::string source = work.at("big");
  std::vector<std::string> args = {"-q", "-0", "-j", work.at("BIG.ZIP")};
  std::string noise(RECOM_PART_BYTES, '\0');
  uint64_t state = 88172645463325252ULL;
  for (size_t part = 0; part < RECOM_PARTS; ++part) {
    // Incompressible bytes (xorshift), so the archive is as large as its members.
    for (size_t i = 0; i + 8 <= noise.size(); i += 8) {
      state ^= state << 13, state ^= state >> 7, state ^= state << 17;
      for (int b = 0; b < 8; ++b) noise[i + b] = static_cast<char>(state >> (8 * b));
    }
    write_file(source + "/P" + std::to_string(part) + ".BIN", noise);
    args.push_back(source + "/P" + std::to_string(part) + ".BIN");
  }
  run_quietly(ZIP, args);
  fs::remove_all(source);
  write_file(work.at("COMMENT.TXT"), "The board's own comment.\r\n");
  std::vector<double> ratios, sync_ratios;
  double adapter_best = 1e9, tool_best = 1e9, sync_best = 1e9;
  // Both sides get a fresh copy of the same size, written and synced alike before the
  // round, so that each finds the page cache as the other does; they alternate going first.
  for (int round = 0; round < RECOM_ROUNDS; ++round) {
    fs::copy_file(work.at("BIG.ZIP"), work.at("OURS.ZIP"), fs::copy_options::overwrite_existing);
    fs::copy_file(work.at("BIG.ZIP"), work.at("THEIRS.ZIP"), fs::copy_options::overwrite_existing);
    sync();
    double synced = 0;
    RoundPair pair = run_pair(
        round,
        [&] {
          double adapter = timed_run(adapters.at("recom.exe"), {"-s", work.at("COMMENT.TXT"), work.at("OURS.ZIP")});
          synced = adapter + fsync_seconds(work.at("OURS.ZIP"));
          sync();
          return adapter;
        },
        [&] {
          double tool = timed_run(ZIP, {"-q", "-z", work.at("THEIRS.ZIP")}, work.at("COMMENT.TXT"));
          sync();
          return tool;
        });
    double adapter = pair.adapter, tool = pair.tool;
    ratios.push_back(adapter / tool);
    sync_ratios.push_back(synced / tool);
    adapter_best = std::min(adapter_best, adapter);
    tool_best = std::min(tool_best, tool);
    sync_best = std::min(sync_best, synced);
  }
  report("recom.exe against zip -z, 1 GB", spread_of(ratios), adapter_best, tool_best);
  std::printf("%-44s adapter %8.4f s  tool %8.4f s  ratio %s\n", "  the same with an fsync of the result", sync_best,
              tool_best, spread_text(spread_of(sync_ratios)).c_str());
}

}  // namespace

// With arguments, only the parts named: sizes, links, recom; an argument starting with '/'
// names another directory of built adapters to measure (an older build).
int main(int argc, char** argv) {
  set_program_name("BENCH");
  std::string from = ADAPTERS_DIR;
  std::vector<std::string> parts;
  for (int i = 1; i < argc; ++i) {
    if (argv[i][0] == '/') {
      from = argv[i];
    } else {
      parts.push_back(argv[i]);
    }
  }
  auto wanted = [&](const std::string& part) {
    return parts.empty() || std::find(parts.begin(), parts.end(), part) != parts.end();
  };
  Adapters adapters(from);
  TempDir work;
  std::printf("each ratio: median of the rounds (lowest to highest); goal at most %.2f\n", GOAL);
  if (wanted("sizes")) {
    for (size_t count : MEMBER_COUNTS) bench_zip_size(adapters, work, count);
  }
  if (wanted("links")) bench_link_check(adapters, work);
  if (wanted("recom")) bench_recom(adapters, work);
  return all_met ? 0 : 1;
}
