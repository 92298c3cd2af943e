// Finding the last of 32,767 records in UPLIST.BBS, against a plain sequential read of
// the same file in the same run. The lookup should cost at most 1.5 times the read.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/text_file.hpp"
#include "velmoro/report/upload_list_records.hpp"
#include "velmoro/report/upload_list_search.hpp"

namespace fs = std::filesystem;

namespace {

constexpr long RECORD_COUNT = 32767;
constexpr int ROUNDS = 301;
constexpr double TARGET_RATIO = 1.5;

std::string record_name(long index) {
  char name[16];
  std::snprintf(name, sizeof name, "U%05ld.ZIP", index);
  return name;
}

// Every record carries a distinct name and a full description, as a busy board's would.
void write_upload_list(const std::string& path) {
  std::string bytes(UPLOAD_LIST_FIRST_RECORD + RECORD_COUNT * UPLOAD_LIST_RECORD_SIZE, 'x');
  bytes[0] = static_cast<char>(RECORD_COUNT & 0xFF);
  bytes[1] = static_cast<char>(RECORD_COUNT >> 8);
  for (long i = 0; i < RECORD_COUNT; ++i) {
    std::string name = record_name(i);
    name.resize(NAME_TEXT_SIZE, '\0');
    bytes.replace(upload_record_offset(i), name.size(), name);
    bytes[upload_record_offset(i) + DESCRIPTION_LENGTH_AT] = static_cast<char>(DESCRIPTION_MAX);
  }
  std::ofstream(path, std::ios::binary) << bytes;
}

using Clock = std::chrono::steady_clock;

template <typename Work>
double seconds_of(Work work) {
  Clock::time_point start = Clock::now();
  work();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

long lookup_last(const std::string& path) {
  DosFile* list = file_open(path, "r+b");
  long index = find_upload_record(list, record_name(RECORD_COUNT - 1));
  file_close(list);
  return index;
}

size_t plain_read(const std::string& path) {
  DosFile* file = file_open(path, "rb");
  std::vector<char> block(UPLOAD_LIST_BLOCK_BYTES);
  size_t total = 0;
  for (size_t got; (got = file_read(file, block.data(), block.size())) > 0;) total += got;
  file_close(file);
  return total;
}

double median(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

int main() {
  fs::path dir = fs::temp_directory_path() / ("uplist-bench-" + std::to_string(std::random_device{}()));
  fs::create_directories(dir);
  std::string path = (dir / "UPLIST.BBS").string();
  write_upload_list(path);

  long found = -1;
  size_t read = 0;
  std::vector<double> lookups, reads, ratios;
  // Alternating the two keeps both on the same footing of cache and clock speed.
  for (int round = 0; round < ROUNDS; ++round) {
    lookups.push_back(seconds_of([&] { found = lookup_last(path); }));
    reads.push_back(seconds_of([&] { read = plain_read(path); }));
    ratios.push_back(lookups.back() / reads.back());
  }
  fs::remove_all(dir);

  double lookup = median(lookups), plain = median(reads);
  // The median of the rounds' own ratios is steady against a busy machine.
  double ratio = median(ratios);
  std::printf("records %ld, file %zu bytes, last record found at %ld\n", RECORD_COUNT, read, found);
  std::printf("lookup %.3f ms, plain read %.3f ms, ratio %.2f (target at most %.1f)\n",
              lookup * 1e3, plain * 1e3, ratio, TARGET_RATIO);
  return found == RECORD_COUNT - 1 && ratio <= TARGET_RATIO ? 0 : 1;
}
