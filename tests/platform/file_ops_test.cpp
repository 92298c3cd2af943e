#include "platform/file_ops.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/test_support.hpp"

namespace {

using Names = std::vector<std::string>;

std::string dos_form(const std::string& host) {
  std::string dos = "C:";
  for (char ch : host) dos += ch == '/' ? '\\' : ch;
  return dos;
}

time_t mtime_of(const std::string& host) {
  struct stat info;
  return stat(host.c_str(), &info) == 0 ? info.st_mtime : 0;
}

void set_mtime(const std::string& host, time_t when) {
  const struct timespec times[2] = {{when, 0}, {when, 0}};
  utimensat(AT_FDCWD, host.c_str(), times, 0);
}

class FileOpsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    write_file(dir.at("Work/a.txt"), "a");
    write_file(dir.at("Work/ro.txt"), "r");
    chmod(dir.at("Work/ro.txt").c_str(), 0444);
    write_file(dir.at("Work/.hidden"), "h");
    write_file(dir.at("Work/Sub/inner.txt"), "i");
    write_file(dir.at("outside.txt"), "o");
    chmod(dir.at("outside.txt").c_str(), 0444);
    symlink(dir.at("outside.txt").c_str(), dir.at("Work/link").c_str());
  }
  std::string dos(const std::string& relative) { return dos_form(dir.path()) + "\\" + relative; }
  TempDir dir;
};

TEST_F(FileOpsTest, OnlyAnEmptyDirectoryIsRemoved) {
  EXPECT_FALSE(remove_directory(dos("WORK\\SUB")));
  EXPECT_FALSE(remove_directory(dos("WORK\\A.TXT")));
  EXPECT_FALSE(remove_directory(dos("WORK\\LINK")));
  EXPECT_TRUE(delete_file(dos("WORK\\SUB\\INNER.TXT")));
  EXPECT_TRUE(remove_directory(dos("work\\sub")));
  EXPECT_EQ(list_dir(dir.at("Work")), (Names{".hidden", "a.txt", "link", "ro.txt"}));
  EXPECT_EQ(read_file(dir.at("outside.txt")), "o");
}

TEST_F(FileOpsTest, DeleteFileRefusesReadOnlyFilesAndDirectories) {
  EXPECT_FALSE(delete_file(dos("WORK\\RO.TXT")));
  EXPECT_FALSE(delete_file(dos("WORK\\SUB")));
  EXPECT_FALSE(delete_file(dos("WORK\\NONE.TXT")));
  EXPECT_TRUE(delete_file(dos("WORK\\A.TXT")));
  EXPECT_FALSE(host_exists(dir.at("Work/a.txt")));
}

TEST_F(FileOpsTest, CopyGoesIntoADirectoryOrOntoAFile) {
  set_mtime(dir.at("Work/a.txt"), 700000000);
  EXPECT_TRUE(copy_file(dos("WORK\\A.TXT"), dos("WORK\\SUB")));
  EXPECT_EQ(read_file(dir.at("Work/Sub/a.txt")), "a");
  EXPECT_EQ(mtime_of(dir.at("Work/Sub/a.txt")), 700000000);
  EXPECT_TRUE(copy_file(dos("WORK\\A.TXT"), dos("WORK\\SUB\\INNER.TXT")));
  EXPECT_EQ(read_file(dir.at("Work/Sub/inner.txt")), "a");
  EXPECT_TRUE(copy_file(dos("WORK\\A.TXT"), dos("WORK\\NEW.TXT")));
  EXPECT_EQ(read_file(dir.at("Work/NEW.TXT")), "a");
}

TEST_F(FileOpsTest, CopyRefusesLinksDirectoriesAndItself) {
  EXPECT_FALSE(copy_file(dos("WORK\\LINK"), dos("WORK\\SUB")));
  EXPECT_FALSE(copy_file(dos("WORK\\SUB"), dos("WORK\\X")));
  EXPECT_FALSE(copy_file(dos("WORK\\NONE"), dos("WORK\\SUB")));
  EXPECT_FALSE(copy_file(dos("WORK\\A.TXT"), dos("WORK")));
  EXPECT_FALSE(copy_file(dos("WORK\\A.TXT"), dos("work\\a.txt")));
  EXPECT_EQ(read_file(dir.at("Work/a.txt")), "a");
  EXPECT_EQ(list_dir(dir.at("Work/Sub")), (Names{"inner.txt"}));
}

TEST_F(FileOpsTest, RenameNeverReplacesAnotherFile) {
  EXPECT_FALSE(rename_file(dos("WORK\\A.TXT"), dos("WORK\\RO.TXT")));
  EXPECT_TRUE(rename_file(dos("WORK\\A.TXT"), dos("WORK\\B.TXT")));
  EXPECT_EQ(read_file(dir.at("Work/B.TXT")), "a");
}

TEST_F(FileOpsTest, DirectoriesAreMadeFoundAndEntered) {
  EXPECT_TRUE(make_directory(dos("WORK\\NEW\\")));
  EXPECT_TRUE(is_directory(dos("work\\new")));
  EXPECT_FALSE(is_regular_file(dos("work\\new")));
  EXPECT_TRUE(is_regular_file(dos("WORK\\A.TXT")));
  EXPECT_TRUE(path_exists(dos("WORK\\A.TXT")));
  EXPECT_FALSE(path_exists(dos("WORK\\NONE.TXT")));
  EXPECT_FALSE(remove_directory(dos("WORK\\SUB")));

  char* saved = getcwd(nullptr, 0);
  EXPECT_TRUE(change_directory(dos("WORK\\SUB")));
  char* real = realpath(dir.path().c_str(), nullptr);
  EXPECT_EQ(current_directory(), dos_form(real) + "\\Work\\Sub");
  free(real);
  EXPECT_EQ(current_drive(), 3);
  EXPECT_EQ(chdir(saved), 0);
  free(saved);
}

}  // namespace
