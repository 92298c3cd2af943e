// pkunzip.exe reading ZIP archives itself against unzip doing the same work, in the same
// run: the test (-t against unzip -tqq) and the flat unpacking (-o against unzip -j -o
// -qq) of archives of 10 to 20,000 small members and of one 100 MB member, and the
// adapter's peak memory on the 100 MB member against a 10 KB one. Each round runs both
// sides back to back, alternating which goes first; the figure is the median of the
// rounds' ratios, with the lowest and highest.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_support.hpp"
#include "tests/support/test_support.hpp"

namespace fs = std::filesystem;

namespace {

constexpr double TEST_GOAL = 0.7;
constexpr double UNPACK_GOAL = 0.9;
constexpr size_t MEMBER_COUNTS[] = {10, 1000, 4000, 20000};
constexpr size_t BIG_MEMBER_BYTES = 100'000'000;
constexpr size_t SMALL_MEMBER_BYTES = 10'000;
const std::string UNZIP = "/usr/bin/unzip";
const std::string ZIP = "/usr/bin/zip";

bool all_met = true;

void report(const std::string& what, const Spread& ratios, double goal) {
  bool met = ratios.median <= goal;
  all_met = all_met && met;
  std::printf("%-34s ratio %s (goal %.1f)%s\n", what.c_str(), spread_text(ratios).c_str(), goal, met ? "" : " OVER");
}

// The adapters with a member limit above the largest archive here.
struct Adapters {
  TempDir dir;
  Adapters() {
    for (const auto& entry : fs::directory_iterator(ADAPTERS_DIR)) {
      if (entry.path().extension() == ".exe") fs::copy_file(entry.path(), dir.at(entry.path().filename()));
    }
    write_file(dir.at("adapters.ini"), "max_members = 30000\n");
  }
  std::string pkunzip() const { return dir.at("pkunzip.exe"); }
};

// Text that deflates as real files do: numbered lines, not one byte repeated.
std::string text_of(size_t length) {
  std::string text;
  text.reserve(length + 64);
  for (size_t i = 0; text.size() < length; ++i) text += "line " + std::to_string(i * 7919 % 100003) + " of the file\r\n";
  text.resize(length);
  return text;
}

// A ZIP archive made by zip itself from the files written by fill into a fresh source.
template <typename Fill>
std::string make_zip(const TempDir& work, const std::string& name, const Fill& fill) {
  std::string source = work.at("src-" + name);
  fs::create_directories(source);
  std::string list = fill(source);
  write_file(work.at("list.txt"), list);
  std::string archive = work.at(name + ".ZIP");
  run_quietly(ZIP, {"-q", "-@", archive}, work.at("list.txt"), source);
  fs::remove_all(source);
  return archive;
}

std::string zip_of_members(const TempDir& work, size_t count) {
  return make_zip(work, "M" + std::to_string(count), [&](const std::string& source) {
    std::string list;
    for (size_t i = 0; i < count; ++i) {
      std::string name = "F" + std::to_string(i) + ".TXT";
      write_file(source + "/" + name, text_of(200 + i % 600));
      list += name + "\n";
    }
    return list;
  });
}

std::string zip_of_one(const TempDir& work, const std::string& name, size_t bytes) {
  return make_zip(work, name, [&](const std::string& source) {
    write_file(source + "/" + name + ".DAT", text_of(bytes));
    return name + ".DAT\n";
  });
}

void fresh_dir(const std::string& path) {
  fs::remove_all(path);
  fs::create_directories(path);
}

double timed_run(const std::string& program, const std::vector<std::string>& args) {
  double start = seconds_now();
  run_quietly(program, args);
  return seconds_now() - start;
}

// Both sides of one round, in the order the round number gives.
template <typename Ours, typename Theirs>
double round_ratio(int round, const Ours& ours, const Theirs& theirs) {
  double adapter = 0, tool = 0;
  if (round % 2 == 0) {
    adapter = ours();
    tool = theirs();
  } else {
    tool = theirs();
    adapter = ours();
  }
  return adapter / tool;
}

void bench_archive(const Adapters& adapters, const TempDir& work, const std::string& what, const std::string& archive,
                   int rounds) {
  std::string ours = work.at("ours"), theirs = work.at("theirs");
  std::vector<double> test_ratios, unpack_ratios;
  for (int round = 0; round < rounds; ++round) {
    test_ratios.push_back(round_ratio(
        round, [&] { return timed_run(adapters.pkunzip(), {"-t", archive}); },
        [&] { return timed_run(UNZIP, {"-tqq", archive}); }));
    fresh_dir(ours);
    fresh_dir(theirs);
    unpack_ratios.push_back(round_ratio(
        round, [&] { return timed_run(adapters.pkunzip(), {"-o", archive, ours}); },
        [&] { return timed_run(UNZIP, {"-j", "-o", "-qq", archive, "-d", theirs}); }));
    if (list_dir(ours).size() != list_dir(theirs).size()) {
      std::printf("%s: the adapter left %zu files, unzip %zu\n", what.c_str(), list_dir(ours).size(),
                  list_dir(theirs).size());
      all_met = false;
    }
  }
  fs::remove_all(ours);
  fs::remove_all(theirs);
  report("test " + what, spread_of(test_ratios), TEST_GOAL);
  report("unpack " + what, spread_of(unpack_ratios), UNPACK_GOAL);
}

// The child's peak resident memory in KB, from wait4's usage; -1 when it could not run.
long peak_kb(const std::string& program, const std::vector<std::string>& args) {
  std::fflush(stdout);  // the child must not print what we buffered
  pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    std::vector<char*> argv = {const_cast<char*>(program.c_str())};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    if (freopen("/dev/null", "w", stderr) == nullptr || freopen("/dev/null", "w", stdout) == nullptr) _exit(127);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  rusage usage = {};
  if (wait4(child, &status, 0, &usage) != child) return -1;
  return usage.ru_maxrss;
}

void bench_memory(const Adapters& adapters, const TempDir& work, const std::string& big, const std::string& small) {
  std::string out = work.at("out");
  for (const char* word : {"-t", "-o"}) {
    std::vector<std::string> big_args = {word, big}, small_args = {word, small};
    if (word[1] == 'o') big_args.push_back(out), small_args.push_back(out);
    fresh_dir(out);
    long big_kb = peak_kb(adapters.pkunzip(), big_args);
    fresh_dir(out);
    long small_kb = peak_kb(adapters.pkunzip(), small_args);
    std::printf("peak memory %s: 100 MB member %ld KB, 10 KB member %ld KB (%+ld KB)\n", word, big_kb, small_kb,
                big_kb - small_kb);
    all_met = all_met && big_kb >= 0 && big_kb - small_kb <= 2048;
  }
  fs::remove_all(out);
}

int rounds_for(size_t count) { return count >= 4000 ? 9 : count >= 1000 ? 31 : 61; }

}  // namespace

int main(int argc, char** argv) {
  int scale = argc > 1 ? std::atoi(argv[1]) : 1;  // more rounds on a busy machine
  Adapters adapters;
  TempDir work;
  for (size_t count : MEMBER_COUNTS) {
    bench_archive(adapters, work, std::to_string(count) + " members", zip_of_members(work, count),
                  rounds_for(count) * std::max(scale, 1));
  }
  std::string big = zip_of_one(work, "BIG", BIG_MEMBER_BYTES);
  std::string small = zip_of_one(work, "SMALL", SMALL_MEMBER_BYTES);
  bench_archive(adapters, work, "one 100 MB member", big, 5 * std::max(scale, 1));
  bench_memory(adapters, work, big, small);
  return all_met ? 0 : 1;
}
