// The time per upload of scan.exe through a running clamd against scan.exe through
// clamscan, with a synthetic signature database of a million MD5 signatures, so that
// loading the signatures dominates as it does with a full database. Both are measured in
// the same run; clamd should be at least 10 times faster per upload.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "tests/support/clamav_support.hpp"
#include "tests/support/test_support.hpp"

namespace fs = std::filesystem;


namespace {

constexpr long SIGNATURES = 1'000'000;
constexpr int CLAMSCAN_UPLOADS = 3;
constexpr int CLAMD_UPLOADS = 100;
constexpr int CLAMD_START_SECONDS = 600;
constexpr double TARGET_RATIO = 10.0;

// Random MD5s with sizes spread like real uploads' files.
void write_signatures(const std::string& path) {
  std::mt19937_64 random(1994);
  std::ofstream out(path);
  char line[96];
  for (long n = 0; n < SIGNATURES; ++n) {
    unsigned long long high = random(), low = random();
    unsigned size = 100 + static_cast<unsigned>(random() % 2'000'000);
    std::snprintf(line, sizeof line, "%016llx%016llx:%u:Bench.Synthetic.%ld\n", high, low, size, n);
    out << line;
  }
}

// An upload as velmoro leaves it in the work directory: a few extracted members.
void write_upload(const std::string& work) {
  std::mt19937 random(7);
  std::string program(64 * 1024, '\0');
  for (char& byte : program) byte = static_cast<char>(random());
  write_file(work + "/GAME.EXE", "MZ" + program);
  write_file(work + "/README.TXT", "A game for the board.\r\n");
  write_file(work + "/FILE_ID.DIZ", "GAME 1.0 - a game\r\n");
}

std::string copy_scanner(const std::string& dir, const std::string& settings) {
  fs::create_directories(dir);
  fs::copy_file(SCAN_ADAPTER_PATH, dir + "/scan.exe");
  write_file(dir + "/adapters.ini", settings);
  return dir + "/scan.exe";
}

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Seconds per upload; -1 when a scan did not report the upload clean.
double time_per_upload(const std::string& scanner, const std::string& work, int uploads) {
  std::vector<std::string> command = {"/NOMEM", "/A", "/D", "/NOPAUSE", "/SUB", "/NOEXPIRE", work + "\\*.*"};
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < uploads; ++i) {
    if (run_program(scanner, command).code != 0) return -1;
  }
  return seconds_since(start) / uploads;
}

}  // namespace

int main() {
  for (const char* tool : {CLAMSCAN_PATH, CLAMDSCAN_PATH, CLAMD_PATH}) {
    if (!fs::exists(tool)) {
      std::printf("%s is not installed: nothing measured\n", tool);
      return 1;
    }
  }
  TempDir dir;
  fs::create_directories(dir.at("EMPTY"));
  fs::create_directories(dir.at("DB"));
  write_signatures(dir.at("DB/bench.hdb"));
  write_upload(dir.at("WORK"));

  ClamdProcess clamd;
  auto start = std::chrono::steady_clock::now();
  if (!clamd.start(dir.at("CLAMD"), dir.at("DB"), CLAMD_START_SECONDS)) {
    std::printf("clamd did not start:\n%s", clamd.log().c_str());
    return 1;
  }
  double clamd_start = seconds_since(start);
  std::string common = "clamav_database = " + dir.at("EMPTY") + "\ntime_limit = 600\n";
  std::string through_clamscan =
      copy_scanner(dir.at("CLAMSCAN_TOOLS"), common + "clamd_socket =\nsignature_dirs = " + dir.at("DB") + "\n");
  // Without a clamscan, a scan that missed clamd fails instead of being timed.
  std::string through_clamd = copy_scanner(
      dir.at("CLAMD_TOOLS"), common + "clamd_socket = " + clamd.socket_path() + "\nclamscan = /nonexistent/clamscan\n");

  double clamscan_time = time_per_upload(through_clamscan, dir.at("WORK"), CLAMSCAN_UPLOADS);
  double clamd_time = time_per_upload(through_clamd, dir.at("WORK"), CLAMD_UPLOADS);
  clamd.stop();
  if (clamscan_time < 0 || clamd_time < 0) {
    std::printf("a scan did not report the upload clean\n");
    return 1;
  }
  double ratio = clamscan_time / clamd_time;
  std::printf("%ld MD5 signatures; clamd started in %.1f s\n", SIGNATURES, clamd_start);
  std::printf("scan.exe through clamscan: %.1f ms per upload (%d uploads)\n", clamscan_time * 1e3, CLAMSCAN_UPLOADS);
  std::printf("scan.exe through clamd:    %.1f ms per upload (%d uploads)\n", clamd_time * 1e3, CLAMD_UPLOADS);
  std::printf("ratio: %.1f (target at least %.0f)\n", ratio, TARGET_RATIO);
  return ratio >= TARGET_RATIO ? 0 : 1;
}
