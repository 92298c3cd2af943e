// zoo.exe -add with our own LZW packer against zip -6 on the same files in the same run:
// 10 MB of mixed text and binary in a few members, and 2,000 small files. The goal is to
// be no slower than zip -6. Prints each set's median ratio of times and its spread.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "tests/support/test_support.hpp"

namespace {

constexpr int ROUNDS = 9;
constexpr size_t MB = 1000 * 1000;

std::string text_bytes(size_t size, unsigned seed) {
  static const char* const WORDS[] = {"the ", "caller ", "uploads ", "a ", "file ", "to ", "board ",
                                      "archive ", "and ", "sysop ", "checks ", "it\r\n"};
  std::mt19937 generator(seed);
  std::string out;
  while (out.size() < size) out += WORDS[generator() % 12];
  return out.substr(0, size);
}

// Machine code and tables: runs of structure with noise in them.
std::string binary_bytes(size_t size, unsigned seed) {
  std::mt19937 generator(seed);
  std::string out(size, '\0');
  for (size_t i = 0; i < size; ++i) {
    out[i] = static_cast<char>(generator() % 4 == 0 ? generator() : (i * 7) % 64);
  }
  return out;
}

std::string random_bytes(size_t size, unsigned seed) {
  std::mt19937 generator(seed);
  std::string out(size, '\0');
  for (char& ch : out) ch = static_cast<char>(generator());
  return out;
}

void lay_out_mixed(const TempDir& dir) {
  write_file(dir.at("MIXED/MANUAL.TXT"), text_bytes(5 * MB, 1));
  write_file(dir.at("MIXED/README.DOC"), text_bytes(1 * MB, 2));
  write_file(dir.at("MIXED/GAME.EXE"), binary_bytes(3 * MB, 3));
  write_file(dir.at("MIXED/DATA.PAK"), random_bytes(1 * MB, 4));
}

void lay_out_small(const TempDir& dir) {
  for (int i = 0; i < 2000; ++i) {
    std::string data = i % 3 == 0 ? binary_bytes(200 + i % 1000, i) : text_bytes(200 + i % 3000, i);
    write_file(dir.at("SMALL/F" + std::to_string(10000 + i) + ".DAT"), data);
  }
}

double seconds_of(const std::string& program, const std::vector<std::string>& args, const std::string& dir) {
  auto start = std::chrono::steady_clock::now();
  ProgramRun run = run_program(program, args, dir);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (run.code != 0) std::fprintf(stderr, "%s failed (%d): %s\n", program.c_str(), run.code, run.err.c_str());
  return seconds;
}

void measure(const TempDir& dir, const char* set, const std::string& zoo) {
  std::vector<double> ratios, zoo_times, zip_times;
  std::string work = dir.at(set);
  for (int round = 0; round < ROUNDS; ++round) {
    unlink(dir.at("OUT.ZOO").c_str());
    unlink(dir.at("OUT.ZIP").c_str());
    double zoo_time = seconds_of(zoo, {"-add", dir.at("OUT.ZOO"), "*.*"}, work);
    double zip_time = seconds_of("/usr/bin/zip", {"-6", "-q", "-j", "-X", "-r", dir.at("OUT.ZIP"), "."}, work);
    zoo_times.push_back(zoo_time);
    zip_times.push_back(zip_time);
    ratios.push_back(zoo_time / zip_time);
  }
  std::sort(ratios.begin(), ratios.end());
  std::sort(zoo_times.begin(), zoo_times.end());
  std::sort(zip_times.begin(), zip_times.end());
  std::printf("%-6s zoo.exe %.3f s, zip -6 %.3f s (medians); ratio median %.2f, spread %.2f to %.2f; "
              "sizes ZOO %zu, ZIP %zu bytes\n",
              set, zoo_times[ROUNDS / 2], zip_times[ROUNDS / 2], ratios[ROUNDS / 2], ratios.front(), ratios.back(),
              read_file(dir.at("OUT.ZOO")).size(), read_file(dir.at("OUT.ZIP")).size());
}

}  // namespace

int main() {
  TempDir dir;
  lay_out_mixed(dir);
  lay_out_small(dir);
  std::printf("%d rounds each; ratio = zoo.exe time / zip -6 time (goal: at most 1.0)\n", ROUNDS);
  measure(dir, "MIXED", ZOO_ADAPTER_PATH);
  measure(dir, "SMALL", ZOO_ADAPTER_PATH);
  return 0;
}
