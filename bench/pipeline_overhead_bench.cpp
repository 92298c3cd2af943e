// The pipeline's own cost over 40 uploads of mixed kinds, against spawning the same fake
// tool with the same command lines directly, in the same run. The pipeline should add at
// most 10 percent to what its tools cost: the median of the rounds' ratios, shown with
// the lowest and highest. It also shows velmoro's own CPU per upload (its tools apart).
// velmoro runs with the instant clock, so its fixed waits are left out of both figures:
// the second after loading its settings, the six-step closing pause and the last second
// (about 8 s a run).
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "common/config.hpp"
#include "platform/clock.hpp"
#include "platform/process.hpp"
#include "platform/programs.hpp"
#include "platform/screen.hpp"
#include "bench/bench_support.hpp"
#include "tests/support/test_support.hpp"
#include "tests/support/board_setup.hpp"
#include "velmoro/driver/run.hpp"
#include "velmoro/state/run_state.hpp"

namespace fs = std::filesystem;

namespace {

constexpr int ROUNDS = 21;
constexpr int UPLOADS = 40;
constexpr double TARGET_RATIO = 1.10;

struct RunEnded {
  int code;
};

const char* const TOOLS[] = {"arj.exe", "lha.exe", "pkzip.exe", "pkunzip.exe", "pak.exe",
                             "zoo.exe", "pkpak.exe", "pkunpak.exe", "sqz.exe", "giftest.exe",
                             "recom.exe", "tdcheck.exe", "slmail.exe", "validate.exe", "scan.exe"};

void write_board(const TempDir& board) {
  Config c = board_settings(board.path());
  std::string tools = board.path() + "/tools/";
  point_tools_at(c, tools);
  c.scanner_path = tools + "scan.exe";
  c.uplist_path = board.path() + "/";
  c.gif_min_width = c.gif_min_height = c.gif_min_colors = 0;
  write_board_settings(board.path(), c);
}

void lay_out_board(const TempDir& board) {
  fs::create_directories(board.at("FAILED"));
  for (const char* tool : TOOLS) install_fake_tool(board.at("tools"), tool);
  install_fake_tool(board.path(), "velswap.exe");
  script_fake_tool_makes(board.path(), "pkzip.exe", 2);
  write_file(board.at("comment.dat"), "A comment.\r\n");
  write_board(board);
}

// 40 uploads: ZIP, ARJ, LZH, ARC, GIF and plain files.
void make_uploads(const TempDir& board) {
  fs::remove_all(board.at("UPLOADS"));
  fs::create_directories(board.at("UPLOADS"));
  const char* kinds[] = {".ZIP", ".ARJ", ".LZH", ".ARC", ".GIF", ".TXT"};
  std::string gif = std::string("GIF89a\x40\x01\xC8\x00\xF7\x00\x00", 13) + std::string(800, '\0');
  for (int i = 0; i < UPLOADS; ++i) {
    std::string kind = kinds[i % 6];
    write_file(board.at("UPLOADS/U" + std::to_string(100 + i) + kind), kind == ".GIF" ? gif : "data");
  }
  write_file(board.at("uplist.bbs"), std::string(3, '\0'));
  fs::remove(board.at("calls"));
}

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double cpu_seconds() {
  rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double run_pipeline(const TempDir& board, double& own_cpu) {
  make_uploads(board);
  run_state = RunState{};
  set_velmoro_defaults(config);
  screen_reset();
  std::string mode = "N", dir = board.at("UPLOADS");
  char* argv[] = {const_cast<char*>("velmoro"), mode.data(), dir.data(), nullptr};
  double cpu_start = cpu_seconds();
  auto start = std::chrono::steady_clock::now();
  try {
    velmoro_main(3, argv);
  } catch (const RunEnded&) {
    std::fprintf(stderr, "the pipeline ended with an error\n");
  }
  double elapsed = seconds_since(start);
  own_cpu = cpu_seconds() - cpu_start;
  return elapsed;
}

// The recorded command lines, started directly one after the other.
double run_tools_directly(const std::vector<std::string>& calls) {
  std::vector<std::pair<std::string, std::vector<std::string>>> runs;
  for (const std::string& call : calls) {
    std::vector<std::string> words;
    for (size_t start = 0, end = 0; end != std::string::npos; start = end + 1) {
      end = call.find('|', start);
      words.push_back(call.substr(start, end - start));
    }
    runs.emplace_back(words[0], std::vector<std::string>(words.begin() + 1, words.end()));
  }
  // The tools write where the pipeline's tools write: into files, not onto a device.
  stdout_reopen("direct1.txt", "wt");
  stderr_reopen("direct2.txt", "wt");
  auto start = std::chrono::steady_clock::now();
  for (const auto& [program, args] : runs) program_run(program, args);
  double elapsed = seconds_since(start);
  stdout_restore();
  stderr_restore();
  return elapsed;
}

}  // namespace

int main() {
  TempDir board;
  std::string old_cwd = fs::current_path().string();
  fs::current_path(board.path());
  use_fake_tool_record(board.path());
  lay_out_board(board);
  clock_use_instant(true);
  process_set_exit_hook([](int code) { throw RunEnded{code}; });
  // Every tool's output goes nowhere; the figures go to the real standard output.
  FILE* report = fdopen(dup(1), "w");
  int null_fd = open("/dev/null", O_WRONLY);
  dup2(null_fd, 1);
  dup2(null_fd, 2);
  console_save();

  // Each round measures both back to back, so a slow spell of the machine hits both; the
  // median of the rounds' ratios is the figure.
  double pipeline = 1e9, direct = 1e9;
  std::vector<double> ratios, own_cpu_per_upload;
  // A first run, not counted, records the tool calls (the same in every round) and warms
  // the caches; the rounds then alternate which side goes first.
  double own_cpu = 0;
  run_pipeline(board, own_cpu);
  std::vector<std::string> calls = fake_tool_calls(board.path());
  size_t tool_runs = calls.size();
  for (int round = 0; round < ROUNDS; ++round) {
    double direct_round = round % 2 == 1 ? run_tools_directly(calls) : 0;
    fs::remove(board.at("calls"));
    double pipeline_round = run_pipeline(board, own_cpu);
    own_cpu_per_upload.push_back(own_cpu / UPLOADS * 1e3);
    if (round % 2 == 0) direct_round = run_tools_directly(calls);
    pipeline = std::min(pipeline, pipeline_round);
    direct = std::min(direct, direct_round);
    ratios.push_back(pipeline_round / direct_round);
  }
  fs::current_path(old_cwd);
  Spread spread = spread_of(ratios);
  double ratio = spread.median;
  std::fprintf(report, "%d uploads, %zu tool runs\n", UPLOADS, tool_runs);
  std::fprintf(report, "fixed waits left out (instant clock): 1 s after the settings, the 6-step closing pause, 1 s at the end\n");
  std::fprintf(report, "fastest round: pipeline %.1f ms, the same tools spawned directly %.1f ms\n",
               pipeline * 1e3, direct * 1e3);
  std::fprintf(report, "velmoro's own CPU per upload: %s ms\n", spread_text(spread_of(own_cpu_per_upload)).c_str());
  std::fprintf(report, "ratio, median of %d rounds (lowest to highest): %s (target at most %.2f)\n", ROUNDS,
               spread_text(spread, "%.3f").c_str(), TARGET_RATIO);
  std::fclose(report);
  return ratio <= TARGET_RATIO ? 0 : 1;
}
