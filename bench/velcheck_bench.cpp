// velcheck against the bare chain a board would run itself, in the same run: unzip -tqq on
// the upload, then the virus scanner on it. clamd is not started here, so both sides scan
// with clamscan and the EICAR signature the tests make (the scanner the tests configure).
// Figures: a small sound ZIP (10 members, 100 KB) and a 100 MB ZIP, each velcheck call
// against the chain (goals 1.5 and 1.2); eight calls at once against one (goal 2);
// velcheck's own CPU time apart from its tools' (goal under 2 ms a call); and a small 7z
// and a RAR, on a board that converts nothing, against 7z t or lsar -t and the scanner.
// Medians of interleaved rounds, with the lowest and highest. clamscan skips a file over
// its size limit (100 MB) unscanned and answers it clean, so the 100 MB ZIP is also
// measured against the chain with the limits raised, which scans what velcheck scans.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_support.hpp"
#include "tests/support/adapters_support.hpp"
#include "tests/support/clamav_support.hpp"
#include "tests/support/test_support.hpp"
#include "tests/support/velcheck_board.hpp"
#include "velcheck/velcheck.hpp"

namespace fs = std::filesystem;

namespace {

constexpr int DEFAULT_ROUNDS = 7;
constexpr int BIG_ROUNDS = 3;
constexpr int PARALLEL = 8;
const std::string UNZIP = "/usr/bin/unzip";
const std::string ZIP = "/usr/bin/zip";
const std::string SEVEN_ZIP = "/usr/bin/7z";
const std::string LSAR = "/usr/bin/lsar";
const std::string RAR_SAMPLE = std::string(SOURCE_DIR) + "/tests/data/rar/rar5_multiple_files.rar";

struct Bench {
  TempDir dir;
  std::unique_ptr<AdapterCopy> tools;
};

std::string random_bytes(size_t size, unsigned seed) {
  std::mt19937 generator(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(generator());
  return bytes;
}

// A ZIP of count members of size bytes each, made by zip itself.
std::string make_zip(const TempDir& dir, const std::string& name, int count, size_t size) {
  std::string scratch = dir.at("scratch-" + name);
  fs::create_directories(scratch);
  std::vector<std::string> args = {"-q", "-j", dir.at(name)};
  for (int i = 0; i < count; ++i) {
    std::string member = scratch + "/MEMBER" + std::to_string(i) + ".DAT";
    write_file(member, random_bytes(size, static_cast<unsigned>(i + 1)));
    args.push_back(member);
  }
  run_quietly(ZIP, args);
  fs::remove_all(scratch);
  return dir.at(name);
}

// A 7z of count members of size bytes each, made by 7z itself.
std::string make_7z(const TempDir& dir, const std::string& name, int count, size_t size) {
  std::string scratch = dir.at("scratch-" + name);
  fs::create_directories(scratch);
  std::vector<std::string> args = {"a", "-bd", dir.at(name)};
  for (int i = 0; i < count; ++i) {
    std::string member = "MEMBER" + std::to_string(i) + ".DAT";
    write_file(scratch + "/" + member, random_bytes(size, static_cast<unsigned>(i + 1)));
    args.push_back(member);
  }
  run_program(SEVEN_ZIP, args, scratch);
  fs::remove_all(scratch);
  return dir.at(name);
}

// Line 15 of the board's velmoro.cfg, the conversion letter, set to H: nothing converted,
// so that a 7z or RAR passes where it is and the next round checks the same file.
void convert_nothing(const Bench& bench) {
  std::string cfg = read_file(bench.dir.at("board/velmoro.cfg"));
  size_t at = 0;
  for (int line = 1; line < 15; ++line) at = cfg.find("\r\n", at) + 2;
  cfg.replace(at, cfg.find("\r\n", at) - at, "H");
  write_file(bench.dir.at("board/velmoro.cfg"), cfg);
}

double time_velcheck(const Bench& bench, const std::string& upload) {
  double start = seconds_now();
  ProgramRun run = run_program(VELCHECK_PATH, {"--no-mail", upload, "BENCH"}, bench.dir.at("board"));
  double took = seconds_now() - start;
  if (run.code != 0) std::fprintf(stderr, "velcheck ended with %d on %s:\n%s", run.code, upload.c_str(), run.err.c_str());
  return took;
}

const char* const WHOLE_SCAN_LIMITS[] = {"--max-filesize=2000M", "--max-scansize=2000M"};

double time_chain(const Bench& bench, const std::string& upload, bool whole = false) {
  double start = seconds_now();
  run_quietly(UNZIP, {"-tqq", upload});
  std::vector<std::string> scan = {"--no-summary", "--quiet", "--database=" + bench.dir.at("DB"), upload};
  if (whole) scan.insert(scan.begin(), std::begin(WHOLE_SCAN_LIMITS), std::end(WHOLE_SCAN_LIMITS));
  run_quietly(CLAMSCAN_PATH, scan);
  return seconds_now() - start;
}

// The archive's own tester, then the scanner, as a board would run them itself.
double time_tester_chain(const Bench& bench, const std::string& tester, const std::vector<std::string>& words,
                         const std::string& upload) {
  double start = seconds_now();
  std::vector<std::string> args = words;
  args.push_back(upload);
  run_quietly(tester, args);
  run_quietly(CLAMSCAN_PATH, {"--no-summary", "--quiet", "--database=" + bench.dir.at("DB"), upload});
  return seconds_now() - start;
}

double time_parallel(const Bench& bench, const std::vector<std::string>& uploads) {
  double start = seconds_now();
  std::vector<std::thread> threads;
  for (const std::string& upload : uploads) {
    threads.emplace_back([&bench, upload] { time_velcheck(bench, upload); });
  }
  for (std::thread& thread : threads) thread.join();
  return seconds_now() - start;
}

double cpu_ms(const timeval& user, const timeval& system) {
  return (user.tv_sec + system.tv_sec) * 1e3 + (user.tv_usec + system.tv_usec) / 1e3;
}

// One call in a child of ours: its own CPU time (the velcheck code and velmoro's stages)
// and its tools' (the waited-for children), in milliseconds.
bool own_and_tool_cpu(const Bench& bench, const std::string& upload, double& own, double& tools) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return false;
  pid_t pid = fork();
  if (pid == 0) {
    close(pipe_fds[0]);
    if (chdir(bench.dir.at("board").c_str()) != 0) _exit(3);
    VelcheckRequest request;
    request.file = upload;
    request.mail = false;
    check_upload(request);
    rusage self{}, children{};
    getrusage(RUSAGE_SELF, &self);
    getrusage(RUSAGE_CHILDREN, &children);
    double figures[2] = {cpu_ms(self.ru_utime, self.ru_stime), cpu_ms(children.ru_utime, children.ru_stime)};
    ssize_t written = write(pipe_fds[1], figures, sizeof figures);
    _exit(written == sizeof figures ? 0 : 3);
  }
  close(pipe_fds[1]);
  double figures[2] = {0, 0};
  ssize_t got = read(pipe_fds[0], figures, sizeof figures);
  close(pipe_fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  own = figures[0];
  tools = figures[1];
  return got == sizeof figures;
}

void say(const char* what, const std::vector<double>& ratios, double goal) {
  std::printf("%-44s %s  (goal at most %.2f)\n", what, spread_text(spread_of(ratios)).c_str(), goal);
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = argc > 1 ? std::atoi(argv[1]) : DEFAULT_ROUNDS;
  if (!have_program(UNZIP) || !have_program(ZIP) || !have_program(CLAMSCAN_PATH) || !have_program(SEVEN_ZIP) ||
      !have_program(LSAR)) {
    std::fprintf(stderr, "velcheck_bench needs zip, unzip, 7z, lsar and clamscan\n");
    return 1;
  }
  Bench bench;
  bench.tools = set_up_velcheck_board(bench.dir, "A");
  std::string small = make_zip(bench.dir, "UP/SMALL.ZIP", 10, 10 * 1024);
  std::string big = make_zip(bench.dir, "UP/BIG.ZIP", 100, 1024 * 1024);
  std::vector<std::string> copies;
  for (int i = 0; i < PARALLEL; ++i) {
    copies.push_back(bench.dir.at("UP/copy " + std::to_string(i) + ".zip"));
    fs::copy_file(small, copies.back());
  }

  Bench modern;
  modern.tools = set_up_velcheck_board(modern.dir, "A");
  convert_nothing(modern);
  std::string small_7z = make_7z(modern.dir, "UP/SMALL.7Z", 10, 10 * 1024);
  std::string rar = modern.dir.at("UP/SAMPLE.RAR");
  fs::copy_file(RAR_SAMPLE, rar);

  std::vector<double> seven_ratios, rar_ratios, seven_ms, rar_ms;
  std::vector<double> small_ratios, big_ratios, big_whole_ratios, parallel_ratios, own_ms, tool_ms, small_ms, chain_ms;
  for (int round = 0; round < rounds; ++round) {
    double call = time_velcheck(bench, small), chain = time_chain(bench, small);
    small_ratios.push_back(call / chain);
    small_ms.push_back(call * 1e3);
    chain_ms.push_back(chain * 1e3);
    double one = time_velcheck(bench, copies[0]);
    parallel_ratios.push_back(time_parallel(bench, copies) / one);
    double own = 0, tools = 0;
    if (own_and_tool_cpu(bench, small, own, tools)) {
      own_ms.push_back(own);
      tool_ms.push_back(tools);
    }
    double seven = time_velcheck(modern, small_7z);
    seven_ratios.push_back(seven / time_tester_chain(modern, SEVEN_ZIP, {"t", "-bd"}, small_7z));
    seven_ms.push_back(seven * 1e3);
    double rar_call = time_velcheck(modern, rar);
    rar_ratios.push_back(rar_call / time_tester_chain(modern, LSAR, {"-t"}, rar));
    rar_ms.push_back(rar_call * 1e3);
    if (round < BIG_ROUNDS) {
      double call = time_velcheck(bench, big);
      big_ratios.push_back(call / time_chain(bench, big));
      big_whole_ratios.push_back(call / time_chain(bench, big, true));
    }
  }
  std::printf("velcheck against unzip -tqq + clamscan (no clamd here), %d rounds\n", rounds);
  say("small ZIP (10 members, 100 KB)", small_ratios, 1.5);
  std::printf("%-44s %s ms against %s ms\n", "  velcheck, the chain", spread_text(spread_of(small_ms), "%.1f").c_str(),
              spread_text(spread_of(chain_ms), "%.1f").c_str());
  say("100 MB ZIP", big_ratios, 1.2);
  say("  against the chain scanning it whole", big_whole_ratios, 1.2);
  say("eight calls at once against one", parallel_ratios, 2.0);
  std::printf("%-44s %s ms  (goal under 2 ms)\n", "velcheck's own CPU a call (small ZIP)",
              spread_text(spread_of(own_ms)).c_str());
  std::printf("%-44s %s ms\n", "its tools' CPU a call", spread_text(spread_of(tool_ms)).c_str());
  std::printf("%-44s %s  (%s ms a call)\n", "small 7z (10 members, 100 KB) / 7z t + scan",
              spread_text(spread_of(seven_ratios)).c_str(), spread_text(spread_of(seven_ms), "%.1f").c_str());
  std::printf("%-44s %s  (%s ms a call)\n", "RAR 5 (4 members) / lsar -t + scan",
              spread_text(spread_of(rar_ratios)).c_str(), spread_text(spread_of(rar_ms), "%.1f").c_str());
  return 0;
}
