// The LHA adapter's own LZH packer against zip -6 and zip -9, packing the same inputs in
// the same run: 10 MB of mixed text and program bytes in a few files, and 2,000 small
// files. Goals: no slower than zip -6, and at most 5 % larger than zip -9. Then the peak
// memory of packing one 200 MB member, beside zip -6's on the same file.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "tests/support/test_support.hpp"

namespace fs = std::filesystem;

namespace {

constexpr int ROUNDS = 5;
constexpr size_t MIXED_PART = 5u << 20;
constexpr size_t BIG_MEMBER = 200u << 20;
const std::string ZIP = "/usr/bin/zip";

std::string file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void put_file(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// The project's own sources, then made-up prose, up to the size.
std::string text_sample(size_t size) {
  std::string text;
  for (const auto& entry : fs::recursive_directory_iterator(SOURCE_DIR)) {
    std::string ext = entry.path().extension().string();
    if (entry.path().string().find("/build") != std::string::npos) continue;
    if (ext == ".cpp" || ext == ".hpp" || ext == ".md") text += file_bytes(entry.path().string());
    if (text.size() >= size / 2) break;
  }
  std::mt19937 generator(5);
  const char* words[] = {"the ", "board ", "upload ", "caller ", "file ", "was ", "and ", "of ", "a ", "to ",
                         "archive ", "message ", "conference ", "sysop ", "door ", ". ", ", ", "\r\n"};
  while (text.size() < size) text += words[generator() % 18];
  return text.substr(0, size);
}

// A directory of 10 MB: text and program bytes, each split into a few files.
void write_mixed(const std::string& dir) {
  fs::create_directories(dir);
  std::string text = text_sample(MIXED_PART);
  std::string program = file_bytes(LHA_PATH);
  while (program.size() < MIXED_PART) program += program;
  for (int part = 0; part < 4; ++part) {
    size_t quarter = MIXED_PART / 4;
    put_file(dir + "/TEXT" + std::to_string(part) + ".TXT", text.substr(part * quarter, quarter));
    put_file(dir + "/PROG" + std::to_string(part) + ".EXE", program.substr(part * quarter, quarter));
  }
}

void write_small_files(const std::string& dir) {
  fs::create_directories(dir);
  std::string text = text_sample(4u << 20);
  std::mt19937 generator(9);
  size_t at = 0;
  for (int i = 0; i < 2000; ++i) {
    size_t size = 100 + generator() % 4000;
    put_file(dir + "/F" + std::to_string(i) + ".TXT", text.substr(at, size));
    at = (at + size) % (text.size() - 5000);
  }
}

std::vector<std::string> files_of(const std::string& dir) {
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(dir)) files.push_back(entry.path().string());
  std::sort(files.begin(), files.end());
  return files;
}

struct Packed {
  double seconds = 0;
  uintmax_t size = 0;
};

Packed timed(const std::string& program, const std::vector<std::string>& args, const std::string& archive) {
  fs::remove(archive);
  auto start = std::chrono::steady_clock::now();
  ProgramRun run = run_program(program, args);
  Packed packed{std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 0};
  if (run.code != 0) std::fprintf(stderr, "%s failed (%d): %s\n", program.c_str(), run.code, run.err.c_str());
  packed.size = fs::file_size(archive);
  return packed;
}

Packed pack_lzh(const std::string& dir, const std::string& out) {
  return timed(LHA_PATH, {"a", "/n2", out + "/OUT.LZH", dir + "\\*.*"}, out + "/OUT.LZH");
}

Packed pack_zip(const std::string& dir, const std::string& out, const std::string& level) {
  std::vector<std::string> args = {"-q", "-j", "-X", level, out + "/OUT.ZIP"};
  for (const std::string& file : files_of(dir)) args.push_back(file);
  return timed(ZIP, args, out + "/OUT.ZIP");
}

struct Spread {
  double median, low, high;
};

Spread spread_of(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return {values[values.size() / 2], values.front(), values.back()};
}

void compare(const char* what, const std::string& dir, const std::string& out) {
  std::vector<double> time_ratios, size_ratios, lzh_seconds, zip6_seconds;
  Packed lzh, zip9, zip6;
  for (int round = 0; round < ROUNDS; ++round) {
    lzh = pack_lzh(dir, out);
    zip6 = pack_zip(dir, out, "-6");
    zip9 = pack_zip(dir, out, "-9");
    time_ratios.push_back(lzh.seconds / zip6.seconds);
    size_ratios.push_back(static_cast<double>(lzh.size) / static_cast<double>(zip9.size));
    lzh_seconds.push_back(lzh.seconds);
    zip6_seconds.push_back(zip6.seconds);
  }
  Spread time = spread_of(time_ratios), lzh_time = spread_of(lzh_seconds), zip_time = spread_of(zip6_seconds);
  std::printf("%s\n", what);
  std::printf("  time LZH / zip -6: median %.2f (%.2f to %.2f over %d rounds); LZH %.3f s, zip -6 %.3f s\n",
              time.median, time.low, time.high, ROUNDS, lzh_time.median, zip_time.median);
  std::printf("  size LZH / zip -9: %.3f (LZH %ju bytes, zip -9 %ju, zip -6 %ju)\n", spread_of(size_ratios).median,
              lzh.size, zip9.size, zip6.size);
}

// The child's peak resident size (VmHWM), read while it runs. The rusage peak would count
// the pages of this process it was started from as well.
long hwm_kib(pid_t child) {
  std::ifstream status("/proc/" + std::to_string(child) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return 0;
}

long peak_kib(const std::string& program, const std::vector<std::string>& args) {
  std::vector<char*> argv = {const_cast<char*>(program.c_str())};
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  pid_t child = 0;
  if (posix_spawn(&child, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
  long peak = 0;
  int status = 0;
  while (waitpid(child, &status, WNOHANG) == 0) {
    peak = std::max(peak, hwm_kib(child));
    usleep(5000);
  }
  return peak;
}

void measure_memory(const std::string& root) {
  std::string dir = root + "/big";
  fs::create_directories(dir);
  {
    std::string piece = text_sample(256u << 10) + file_bytes(LHA_PATH).substr(0, 256u << 10);
    std::ofstream big(dir + "/BIG.DAT", std::ios::binary);
    for (size_t written = 0; written < BIG_MEMBER; written += piece.size()) big << piece;
  }
  long lzh = peak_kib(LHA_PATH, {"a", "/n2", root + "/BIG.LZH", dir + "\\BIG.DAT"});
  long zip = peak_kib(ZIP, {"-q", "-j", "-6", root + "/BIG.ZIP", dir + "/BIG.DAT"});
  std::printf("one %zu MB member: peak memory LZH packer %ld KiB, zip -6 %ld KiB; archive %ju bytes\n",
              BIG_MEMBER >> 20, lzh, zip, fs::file_size(root + "/BIG.LZH"));
  fs::remove_all(dir);
}

}  // namespace

int main() {
  TempDir root;
  write_mixed(root.at("mixed"));
  write_small_files(root.at("small"));
  fs::create_directories(root.at("out"));
  compare("10 MB of text and program bytes in 8 files", root.at("mixed"), root.at("out"));
  compare("2,000 small files", root.at("small"), root.at("out"));
  measure_memory(root.path());
  return 0;
}
