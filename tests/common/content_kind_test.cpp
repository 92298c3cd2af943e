// The kind of an upload told from its bytes: signatures, tar headers new and old, and a
// compressed file told apart from a compressed tar by what it unpacks to.
#include "common/content_kind.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <span>
#include <string>

#include "tests/support/adapters_archives.hpp"
#include "tests/support/adapters_support.hpp"
#include "tests/support/test_support.hpp"

namespace {

std::span<const unsigned char> bytes_of(const std::string& text) {
  return {reinterpret_cast<const unsigned char*>(text.data()), text.size()};
}

// An old (v7) tar header: no magic, its check sum over the header as it stands.
std::string v7_header(bool right_sum) {
  std::string entry = tar_entry("OLD.TXT", "old");
  entry.replace(257, 8, std::string(8, '\0'));
  entry.replace(148, 8, std::string(8, ' '));
  unsigned sum = 0;
  for (size_t i = 0; i < 512; ++i) sum += static_cast<unsigned char>(entry[i]);
  if (!right_sum) sum += 1;
  char field[8];
  std::snprintf(field, sizeof field, "%06o", sum);
  entry.replace(148, 7, std::string(field, 6) + '\0');
  return entry;
}

std::string compressed_by(const std::string& tool, const std::string& bytes) {
  TempDir dir;
  write_file(dir.at("in"), bytes);
  return run_program(tool, {"-c", dir.at("in")}).out;
}

const std::string TEXT = "plain text, no archive at all\n";

}  // namespace

TEST(ContentKind, SignaturesAndTarHeadersFromBytes) {
  struct Case {
    const char* what;
    std::string bytes;
    ContentKind kind;
  };
  const Case cases[] = {
      {"7z", std::string("\x37\x7A\xBC\xAF\x27\x1C\x00\x04", 8), ContentKind::SEVEN_ZIP},
      {"RAR 4", std::string("Rar!\x1A\x07\x00\xCF", 8), ContentKind::RAR4},
      {"RAR 5", std::string("Rar!\x1A\x07\x01\x00", 8), ContentKind::RAR5},
      {"an unknown RAR version", std::string("Rar!\x1A\x07\x02\x00", 8), ContentKind::UNKNOWN},
      {"a 7z signature cut short", std::string("\x37\x7A\xBC\xAF\x27", 5), ContentKind::UNKNOWN},
      {"ustar", tar_bytes({{"A.TXT", "a"}}), ContentKind::TAR},
      {"an old tar header", v7_header(true) + tar_end(), ContentKind::TAR},
      {"an old tar header whose sum is off by one", v7_header(false) + tar_end(), ContentKind::UNKNOWN},
      {"a tar header cut short", tar_bytes({{"A.TXT", "a"}}).substr(0, 511), ContentKind::UNKNOWN},
      {"empty blocks", std::string(1024, '\0'), ContentKind::UNKNOWN},
      {"bzip2 without a block size", "BZh0" + TEXT, ContentKind::UNKNOWN},
      {"text", TEXT, ContentKind::UNKNOWN},
      {"nothing", "", ContentKind::UNKNOWN},
      {"a gzip signature and garbage", std::string("\x1F\x8B\x08\x00garbage", 11), ContentKind::GZIP},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sniff_content_kind(bytes_of(c.bytes)), c.kind) << c.what;
  }
}

TEST(ContentKind, CompressedTarToldFromACompressedFileByWhatItUnpacksTo) {
  struct Case {
    const char* tool;
    ContentKind alone;
    ContentKind with_tar;
  };
  const Case cases[] = {
      {"/usr/bin/gzip", ContentKind::GZIP, ContentKind::GZIP_TAR},
      {"/usr/bin/bzip2", ContentKind::BZIP2, ContentKind::BZIP2_TAR},
      {"/usr/bin/xz", ContentKind::XZ, ContentKind::XZ_TAR},
  };
  std::string tar = tar_bytes({{"DIR/A.TXT", std::string(70000, 'a')}, {"B.TXT", "b"}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tool);
    EXPECT_EQ(sniff_content_kind(bytes_of(compressed_by(c.tool, TEXT))), c.alone);
    EXPECT_EQ(sniff_content_kind(bytes_of(compressed_by(c.tool, tar))), c.with_tar);
    EXPECT_EQ(sniff_content_kind(bytes_of(compressed_by(c.tool, v7_header(true) + tar_end()))), c.with_tar);
  }
}

TEST(ContentKind, FilesAreJudgedByContentNotName) {
  TempDir dir;
  write_file(dir.at("UPLOAD.ZIP"), std::string("\x37\x7A\xBC\xAF\x27\x1C\x00\x04", 8));
  write_file(dir.at("UPLOAD.7Z"), TEXT);
  EXPECT_EQ(sniff_file_kind(dir.at("UPLOAD.ZIP")), ContentKind::SEVEN_ZIP);
  EXPECT_EQ(sniff_file_kind(dir.at("UPLOAD.7Z")), ContentKind::UNKNOWN);
  EXPECT_EQ(sniff_file_kind(dir.at("MISSING.RAR")), ContentKind::UNKNOWN);
  EXPECT_STREQ(content_kind_name(ContentKind::XZ_TAR), "tar.xz");
}

TEST(ContentKind, DosArchiversAreToldOnlyWhereTodaysFormatsAreNot) {
  struct Case {
    const char* what;
    std::string bytes;
    ContentKind kind;
  };
  std::string zoo = std::string(20, 'Z') + std::string("\xDC\xA7\xC4\xFD", 4);
  const Case cases[] = {
      {"ZIP", std::string("PK\x03\x04\x14\x00", 6), ContentKind::ZIP},
      {"an empty ZIP", std::string("PK\x05\x06", 4) + std::string(18, '\0'), ContentKind::ZIP},
      {"ARJ", std::string("\x60\xEA\x29\x00", 4), ContentKind::ARJ},
      {"LZH -lh5-", std::string("\x22\x1F-lh5-", 7), ContentKind::LZH},
      {"LZH -lzs-", std::string("\x22\x1F-lzs-", 7), ContentKind::LZH},
      {"ZOO", zoo, ContentKind::ZOO},
      {"ZOO cut before its mark ends", zoo.substr(0, 23), ContentKind::UNKNOWN},
      {"GIF 87a", "GIF87a" + TEXT, ContentKind::GIF},
      {"GIF 89a", "GIF89a" + TEXT, ContentKind::GIF},
      {"SQZ", "HLSQZ1" + TEXT, ContentKind::SQZ},
      {"Teledisk", std::string("TD\0\x15", 4), ContentKind::TD0},
      {"Teledisk, advanced", std::string("td\0\x15", 4), ContentKind::TD0},
      {"a program", "MZ" + TEXT, ContentKind::DOS_PROGRAM},
      {"ARC, the last method", std::string("\x1A\x0B", 2), ContentKind::ARC},
      {"ARC's mark with no method", std::string("\x1A\x0C", 2), ContentKind::UNKNOWN},
      {"ARC's mark alone", std::string("\x1A", 1), ContentKind::UNKNOWN},
      // A tar whose first member is named like a program is still a tar.
      {"a tar of MZ.EXE", tar_bytes({{"MZ.EXE", "a"}}), ContentKind::TAR},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sniff_content_kind(bytes_of(c.bytes)), c.kind) << c.what;
  }
  EXPECT_STREQ(content_kind_name(ContentKind::TD0), "Teledisk");
}
