#include "platform/text_file.hpp"

#include <gtest/gtest.h>
#include <sys/mount.h>

#include <fstream>

#include "tests/support/test_support.hpp"

namespace {

class TextFileTest : public ::testing::Test {
 protected:
  // The bytes on disk after writing data to a fresh file in a mode.
  std::string written(const char* mode, const std::string& data) {
    DosFile* file = file_open(path, mode);
    EXPECT_NE(file, nullptr) << mode;
    if (!file) return "";
    EXPECT_TRUE(file_write(file, data));
    file_close(file);
    return read_file(path);
  }
  // What file_read gives for a file holding bytes, opened in a mode.
  std::string read_back(const char* mode, const std::string& bytes) {
    write_file(path, bytes);
    DosFile* file = file_open(path, mode);
    EXPECT_NE(file, nullptr) << mode;
    if (!file) return "";
    std::string text(bytes.size() + 8, '\0');
    text.resize(file_read(file, text.data(), text.size()));
    file_close(file);
    return text;
  }
  TempDir dir;
  std::string path = dir.at("data.txt");
};

TEST_F(TextFileTest, TextWritesEndLinesWithCrLf) {
  EXPECT_EQ(written("wt", "one\ntwo\n"), "one\r\ntwo\r\n");
  EXPECT_EQ(written("w", "\n\nx"), "\r\n\r\nx");
  EXPECT_EQ(written("w", "keeps\r\n"), "keeps\r\r\n");
  EXPECT_EQ(written("wb", "one\ntwo\n"), "one\ntwo\n");
}

TEST_F(TextFileTest, TextReadsDropCrBeforeLfAndStopAtCtrlZ) {
  EXPECT_EQ(read_back("rt", "one\r\ntwo\n"), "one\ntwo\n");
  EXPECT_EQ(read_back("r", "a\rb\r\r\nc\r"), "a\rb\r\nc\r");
  EXPECT_EQ(read_back("r", "end\r\n\x1Alost\r\n"), "end\n");
  EXPECT_EQ(read_back("rb", "one\r\n\x1Atwo"), "one\r\n\x1Atwo");
}

TEST_F(TextFileTest, GetcStaysAtTheEndAfterCtrlZ) {
  write_file(path, "a\x1A" "b");
  DosFile* file = file_open(path, "r");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file_getc(file), 'a');
  EXPECT_EQ(file_getc(file), -1);
  EXPECT_EQ(file_getc(file), -1);
  file_close(file);
}

TEST_F(TextFileTest, ModesKeepTheirDosMeaning) {
  EXPECT_EQ(file_open(path, "r+"), nullptr);
  EXPECT_EQ(file_open(path, "r"), nullptr);
  EXPECT_EQ(file_open(path, "x"), nullptr);
  EXPECT_EQ(file_open(path, "rw"), nullptr);
  EXPECT_EQ(file_open(dir.path(), "r"), nullptr);
  EXPECT_TRUE(append_text_file(path, "a\n"));
  EXPECT_TRUE(append_text_file(path, "b\n"));
  EXPECT_EQ(read_file(path), "a\r\nb\r\n");
  EXPECT_EQ(written("wt", "c"), "c");
}

TEST_F(TextFileTest, UpdateModeWritesInPlace) {
  write_file(path, "abcdef");
  DosFile* file = file_open(path, "r+b");
  ASSERT_NE(file, nullptr);
  EXPECT_TRUE(file_seek(file, 2));
  EXPECT_TRUE(file_write(file, "XY"));
  file_close(file);
  EXPECT_EQ(read_file(path), "abXYef");
}

TEST_F(TextFileTest, ReadsTheWholeTextFileByItsDosName) {
  write_file(dir.at("VelMoro.Cfg"), "line 1\r\nline 2\r\n\x1A");
  std::string text;
  EXPECT_TRUE(read_text_file(dir.path() + "\\VELMORO.CFG", text));
  EXPECT_EQ(text, "line 1\nline 2\n");
  EXPECT_FALSE(read_text_file(dir.path() + "\\MISSING.CFG", text));
}

TEST_F(TextFileTest, CloseAllFlushesAndClosesEveryOpenFile) {
  DosFile* first = file_open(dir.at("one.txt"), "wt");
  DosFile* second = file_open(dir.at("two.bin"), "wb");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  file_write(first, "1\n");
  file_write(second, "2\n");
  file_close_all();
  EXPECT_EQ(read_file(dir.at("one.txt")), "1\r\n");
  EXPECT_EQ(read_file(dir.at("two.bin")), "2\n");
}

}  // namespace

// A disk with no room left: the bytes a write only buffered fail at the flush or the close,
// and the caller hears of it; nothing half-written counts as written.
TEST(TextFileFullDisk, AWriteTheDiskCannotTakeIsReported) {
  TempDir dir;
  std::string disk = dir.at("DISK");
  write_file(disk + "/.keep", "");
  if (mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k") != 0) GTEST_SKIP() << "tmpfs cannot be mounted here";
  {
    std::ofstream filler(disk + "/FILLER", std::ios::binary);
    std::string block(4096, 'x');
    for (int i = 0; i < 64 && filler.write(block.data(), block.size()); ++i) {
    }
  }
  std::string log = disk + "/LOG.TXT";
  DosFile* file = file_open(log, "at");
  ASSERT_NE(file, nullptr) << "an empty file still fits";
  bool written = file_write(file, std::string(100, 'e') + "\n");
  bool closed = file_close(file);
  EXPECT_FALSE(written && closed);
  EXPECT_FALSE(append_text_file(log, "an entry\n"));
  umount2(disk.c_str(), MNT_DETACH);
}
