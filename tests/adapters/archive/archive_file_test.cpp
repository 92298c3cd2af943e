// Reading an archive's bytes at offsets through the window read ahead: every read gives
// exactly the file's bytes, near the end and across windows, whatever the order; reads
// past the end fail; and the window shrinks to a few hundred bytes when headers lie far
// apart, so that an archive of large members is not read whole.
#include <gtest/gtest.h>

#include <string>

#include "adapters/archive/archive_file.hpp"
#include "tests/support/test_support.hpp"

using namespace adapters;

namespace {

std::string patterned(size_t length) {
  std::string bytes(length, '\0');
  for (size_t i = 0; i < length; ++i) bytes[i] = static_cast<char>((i * 131 + i / 251) & 0xFF);
  return bytes;
}

}  // namespace

TEST(ArchiveFileReads, EveryReadGivesTheFilesBytesAndNothingPastTheEnd) {
  TempDir dir;
  const std::string content = patterned(200'000);
  write_file(dir.at("A.BIN"), content);
  ArchiveFile file;
  ASSERT_TRUE(open_archive_file(dir.at("A.BIN"), file));
  struct Read {
    uint64_t offset;
    size_t length;
  } reads[] = {{0, 10},       {5, 20},          {4090, 20},   {100, 4000},     {199'990, 10}, {199'995, 10},
               {199'999, 1},  {200'000, 0},     {150'000, 40'000}, {10, 50'000}, {65'000, 3000}, {3, 1},
               {120'000, 2},  {120'001, 100}, {0, 200'000}};
  for (const Read& read : reads) {
    std::string bytes;
    bool inside = read.offset + read.length <= content.size();
    EXPECT_EQ(read_bytes(file, read.offset, read.length, bytes), inside) << read.offset << "+" << read.length;
    if (inside) {
      EXPECT_EQ(bytes, content.substr(read.offset, read.length)) << read.offset << "+" << read.length;
    }
  }
  std::string bytes;
  EXPECT_FALSE(read_bytes(file, 200'001, 0, bytes));
  EXPECT_FALSE(read_bytes(file, 0, 200'001, bytes));
  close_archive_file(file);
}

TEST(ArchiveFileReads, HeadersFarApartAreReadWithSmallWindows) {
  TempDir dir;
  write_file(dir.at("B.BIN"), patterned(4'000'000));
  ArchiveFile file;
  ASSERT_TRUE(open_archive_file(dir.at("B.BIN"), file));
  std::string bytes;
  for (uint64_t offset = 0; offset + 64 <= 4'000'000; offset += 100'000) ASSERT_TRUE(read_bytes(file, offset, 64, bytes));
  EXPECT_LE(file.ahead.size(), 1024u);
  // Headers close together widen it again.
  for (uint64_t offset = 1'000'000; offset < 1'200'000; offset += 50) ASSERT_TRUE(read_bytes(file, offset, 40, bytes));
  EXPECT_GE(file.ahead.size(), 32'768u);
  close_archive_file(file);
}
