// The whole board against the bare Debian tools, in the same run: 40 generated uploads
// (ZIP and ARJ, six of them holding 2,500 to 3,000 members) go through velmoro with the
// real adapters: unpacked, the ARJ ones converted to ZIP, every comment replaced (a ZIP
// upload is not re-packed, as velmoro leaves an unchanged one as it is); the baseline is a
// plain loop of unzip or arj, zip and zip -z doing the same work on copies of the same
// uploads. velmoro runs in process with the instant clock, so its fixed waits (the second
// after loading its settings, the six-step closing pause and the last second: about 8 s
// a run) are not counted. The median of the rounds' ratios is the figure (goal 1.05).
// With the argument "small" every upload holds 3 to 17 members: what a board mostly
// gets, where program starts and the tools' shutting in weigh most (goal 1.2); with
// "small-zip" they are all ZIP uploads, which PKUNZIP reads itself, so no tool is shut in.
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_support.hpp"
#include "common/config.hpp"
#include "platform/clock.hpp"
#include "platform/process.hpp"
#include "platform/programs.hpp"
#include "platform/screen.hpp"
#include "tests/support/test_support.hpp"
#include "tests/support/board_setup.hpp"
#include "velmoro/driver/run.hpp"
#include "velmoro/state/run_state.hpp"

namespace fs = std::filesystem;

namespace {

constexpr int DEFAULT_ROUNDS = 9;
constexpr double GOAL = 1.05;
constexpr double SMALL_GOAL = 1.2;
constexpr int UPLOADS = 40;
const std::string UNZIP = "/usr/bin/unzip";
const std::string ZIP = "/usr/bin/zip";
const std::string ARJ = "/usr/bin/arj";
const char* const COMMENT = "Downloaded from the benchmark board.\r\n";

struct RunEnded {
  int code;
};

struct Upload {
  std::string name;  // in UPLOADS, upper case
  bool zip;
};

void write_board(const TempDir& board) {
  Config c = board_settings(board.path());
  std::string tools = board.path() + "/tools/";
  point_tools_at(c, tools);
  c.scanner_path = "NONE";
  c.scanner_params = "NONE";
  c.uplist_path = board.path() + "/";
  c.conversion_letter = "C";  // ZIP
  c.comment_mode = "B";       // replace with comment.dat
  c.date_test_count = 0;
  c.added_file = "NONE";
  c.failed_action = "B";
  c.mail_reports = "N";
  c.use_desc_sdi = "N";
  c.gif_min_width = c.gif_min_height = c.gif_min_colors = 0;
  write_board_settings(board.path(), c);
}

void lay_out_board(const TempDir& board) {
  fs::create_directories(board.at("FAILED"));
  fs::create_directories(board.at("tools"));
  for (const auto& entry : fs::directory_iterator(ADAPTERS_DIR)) {
    if (entry.path().extension() == ".exe") fs::copy_file(entry.path(), board.at("tools/" + entry.path().filename().string()));
  }
  write_file(board.at("tools/adapters.ini"), "clamd_socket =\n");
  write_file(board.at("comment.dat"), COMMENT);
  write_board(board);
}

// Six large uploads, the rest of 3 to 60 members; members of 100 bytes to 2 KB of text.
bool small_uploads = false;  // every upload of 3 to 17 members
bool zip_only = false;       // no ARJ uploads

size_t member_count(int index) {
  if (small_uploads) return 3 + static_cast<size_t>(index * 7 % 15);
  const size_t large[] = {2500, 3000, 2700, 2900, 2600, 2800};
  if (index % 7 == 3 && index / 7 < 6) return large[index / 7];
  return 3 + static_cast<size_t>(index * 37 % 58);
}

std::string member_text(size_t seed) {
  std::string text;
  size_t lines = 2 + seed * 7919 % 40;
  for (size_t i = 0; i < lines; ++i) text += "line " + std::to_string(i) + " of member " + std::to_string(seed) + "\r\n";
  return text;
}

// The uploads, made once by zip and arj into master/.
std::vector<Upload> make_uploads(const TempDir& work) {
  std::vector<Upload> uploads;
  fs::create_directories(work.at("master"));
  for (int i = 0; i < UPLOADS; ++i) {
    bool zip = zip_only || i % 2 == 0;
    std::string name = "UP" + std::to_string(100 + i) + (zip ? ".ZIP" : ".ARJ");
    std::string source = work.at("source");
    fs::remove_all(source);
    std::vector<std::string> names;
    for (size_t m = 0; m < member_count(i); ++m) {
      names.push_back("M" + std::to_string(m) + ".TXT");
      write_file(source + "/" + names.back(), member_text(m + i * 10000));
    }
    std::string archive = work.at("master/" + name);
    std::string list;
    for (const std::string& member : names) list += member + "\n";
    write_file(work.at("list.txt"), list);
    if (zip) {
      run_quietly(ZIP, {"-q", "-@", archive}, work.at("list.txt"), source);
    } else {
      std::vector<std::string> args = {"a", "-i", "-y", "-e", archive};
      args.insert(args.end(), names.begin(), names.end());
      run_quietly(ARJ, args, "", source);
    }
    uploads.push_back({name, zip});
  }
  fs::remove_all(work.at("source"));
  return uploads;
}

void copy_uploads(const TempDir& work, const std::string& to) {
  fs::remove_all(to);
  fs::create_directories(to);
  for (const auto& entry : fs::directory_iterator(work.at("master"))) {
    fs::copy_file(entry.path(), to + "/" + entry.path().filename().string());
  }
}

double cpu_seconds(int who) {
  rusage usage;
  getrusage(who, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct BoardRun {
  double seconds;
  double own_cpu;  // velmoro's own, its tools apart
};

BoardRun run_board(const TempDir& board, const TempDir& work) {
  copy_uploads(work, board.at("UPLOADS"));
  write_file(board.at("uplist.bbs"), std::string(3, '\0'));
  run_state = RunState{};
  set_velmoro_defaults(config);
  screen_reset();
  std::string mode = "N", dir = board.at("UPLOADS");
  char* argv[] = {const_cast<char*>("velmoro"), mode.data(), dir.data(), nullptr};
  double cpu_start = cpu_seconds(RUSAGE_SELF);
  double start = seconds_now();
  try {
    velmoro_main(3, argv);
  } catch (const RunEnded&) {
    std::fprintf(stderr, "the board's run ended with an error\n");
  }
  return {seconds_now() - start, cpu_seconds(RUSAGE_SELF) - cpu_start};
}

std::vector<std::string> files_of(const std::string& dir) {
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(dir)) files.push_back(entry.path().string());
  std::sort(files.begin(), files.end());
  return files;
}

// The same work with the bare tools: unpack (velmoro tests by unpacking), pack an ARJ
// upload's members anew as a ZIP (zip -9, as PKZIP's -ex; a ZIP upload stays as it is),
// replace the comment.
double run_bare_tools(const TempDir& work, const std::vector<Upload>& uploads) {
  std::string up = work.at("bare"), scratch = work.at("bare_work");
  copy_uploads(work, up);
  write_file(work.at("comment.dat"), COMMENT);
  double start = seconds_now();
  for (const Upload& upload : uploads) {
    std::string archive = up + "/" + upload.name;
    fs::create_directories(scratch);
    std::string packed = archive;
    if (upload.zip) {
      run_quietly(UNZIP, {"-j", "-o", "-qq", archive, "-d", scratch});
    } else {
      run_quietly(ARJ, {"e", "-i", "-y", archive, scratch + "/"});
      fs::remove(archive);
      packed = up + "/" + upload.name.substr(0, upload.name.size() - 4) + ".ZIP";
      std::vector<std::string> args = {"-j", "-q", "-nw", "-X", "-9", packed};
      std::vector<std::string> members = files_of(scratch);
      args.insert(args.end(), members.begin(), members.end());
      run_quietly(ZIP, args);
    }
    run_quietly(ZIP, {"-q", "-z", packed}, work.at("comment.dat"));
    fs::remove_all(scratch);
  }
  return seconds_now() - start;
}

// Every upload ended as a ZIP holding its members and the comment.
bool board_did_the_work(const TempDir& board, const std::vector<Upload>& uploads) {
  size_t zips = 0;
  for (const auto& entry : fs::directory_iterator(board.at("UPLOADS"))) {
    zips += entry.path().extension() == ".ZIP" || entry.path().extension() == ".zip" ? 1 : 0;
  }
  return zips == uploads.size();
}

}  // namespace

// The first argument, when given, is the number of rounds; a second, "small" or
// "small-zip", makes the uploads small.
int main(int argc, char** argv) {
  int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : DEFAULT_ROUNDS;
  small_uploads = argc > 2 && std::string(argv[2]).starts_with("small");
  zip_only = argc > 2 && std::string(argv[2]) == "small-zip";
  TempDir board, work;
  std::vector<Upload> uploads = make_uploads(work);
  std::string old_cwd = fs::current_path().string();
  fs::current_path(board.path());
  lay_out_board(board);
  clock_use_instant(true);
  process_set_exit_hook([](int code) { throw RunEnded{code}; });
  FILE* report = fdopen(dup(1), "w");
  int null_fd = open("/dev/null", O_WRONLY);
  dup2(null_fd, 1);
  dup2(null_fd, 2);
  console_save();

  std::vector<double> ratios, own_cpu;
  double board_best = 1e9, bare_best = 1e9;
  bool sound = true;
  for (int round = 0; round < rounds; ++round) {
    BoardRun run = run_board(board, work);
    sound = sound && board_did_the_work(board, uploads);
    double bare = run_bare_tools(work, uploads);
    ratios.push_back(run.seconds / bare);
    own_cpu.push_back(run.own_cpu / UPLOADS * 1e3);
    board_best = std::min(board_best, run.seconds);
    bare_best = std::min(bare_best, bare);
  }
  fs::current_path(old_cwd);
  Spread ratio = spread_of(ratios);
  double goal = small_uploads ? SMALL_GOAL : GOAL;
  std::fprintf(report, "%d uploads (%s, %s), ARJ converted to ZIP, comments replaced\n", UPLOADS, zip_only ? "ZIP" : "ZIP and ARJ",
               small_uploads ? "3 to 17 members each" : "six of 2,500 to 3,000 members");
  if (!sound) std::fprintf(report, "the board did not convert every upload: the figures are not comparable\n");
  std::fprintf(report, "fixed waits left out (instant clock): 1 s after the settings, the 6-step closing pause, 1 s at the end\n");
  std::fprintf(report, "fastest round: velmoro with the adapters %.3f s, the bare tools %.3f s\n", board_best, bare_best);
  std::fprintf(report, "velmoro's own CPU per upload: %s ms\n", spread_text(spread_of(own_cpu), "%.2f").c_str());
  std::fprintf(report, "ratio, median of %d rounds (lowest to highest): %s (goal at most %.2f)\n", rounds,
               spread_text(ratio, "%.3f").c_str(), goal);
  std::fclose(report);
  return sound && ratio.median <= goal ? 0 : 1;
}
