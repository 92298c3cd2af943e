#include "platform/file_ops.hpp"

#include <algorithm>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/test_support.hpp"

namespace {

using Names = std::vector<std::string>;

std::string dos_form(const std::string& host) {
  std::string dos = "C:";
  for (char ch : host) dos += ch == '/' ? '\\' : ch;
  return dos;
}

mode_t mode_of(const std::string& host) {
  struct stat info;
  return stat(host.c_str(), &info) == 0 ? info.st_mode & 0777 : 0;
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

TEST_F(FileOpsTest, ClearAndDeleteEmptiesDirectoriesForRemoval) {
  clear_and_delete_matching(dos("WORK\\*.*"));
  EXPECT_EQ(list_dir(dir.at("Work")), (Names{"Sub"}));
  EXPECT_EQ(mode_of(dir.at("outside.txt")), 0444u);
  EXPECT_EQ(read_file(dir.at("outside.txt")), "o");
  EXPECT_FALSE(remove_directory(dos("WORK\\SUB")));
  clear_and_delete_matching(dos("work\\sub\\*.*"));
  EXPECT_TRUE(remove_directory(dos("WORK\\SUB")));
  EXPECT_EQ(list_dir(dir.at("Work")), (Names{}));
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

namespace {

// A directory of every kind of entry the work directory may hold after a tool ran.
void lay_out_mixed(const std::string& root, const std::string& outside) {
  write_file(root + "/PLAIN.TXT", "p");
  write_file(root + "/ro.dat", "r");
  chmod((root + "/ro.dat").c_str(), 0444);
  write_file(root + "/.hidden_ro", "h");
  chmod((root + "/.hidden_ro").c_str(), 0400);
  write_file(root + "/NODOT", "n");
  write_file(root + "/Sub/inner.txt", "i");
  mkfifo((root + "/pipe.txt").c_str(), 0444);
  symlink(outside.c_str(), (root + "/link.txt").c_str());
  symlink((root + "/Sub").c_str(), (root + "/dirlink").c_str());
}

std::vector<std::string> entries_with_modes(const std::string& root) {
  std::vector<std::string> seen;
  for (const std::string& name : list_dir(root)) {
    struct stat info;
    lstat((root + "/" + name).c_str(), &info);
    seen.push_back(name + " " + std::to_string(info.st_mode & 07777));
  }
  return seen;
}

}  // namespace

// "attrib -r -s -h" then "del": every matching entry that is not a directory goes, links
// and read-only files included; what does not match keeps its mode, and no link is followed.
TEST(ClearAndDeleteMatching, DeletesWhatMatchesAndLeavesTheRestAsItWas) {
  struct Case {
    const char* pattern;
    Names left;
  };
  const Case cases[] = {
      {"*.*", {"Sub"}},
      {"*", {"Sub"}},
      {"*.TXT", {".hidden_ro", "NODOT", "Sub", "dirlink", "ro.dat"}},
      {"r?.*", {".hidden_ro", "NODOT", "PLAIN.TXT", "Sub", "dirlink", "link.txt", "pipe.txt"}},
      {"NODOT.*", {".hidden_ro", "PLAIN.TXT", "Sub", "dirlink", "link.txt", "pipe.txt", "ro.dat"}},
      {".*", {"NODOT", "PLAIN.TXT", "Sub", "dirlink", "link.txt", "pipe.txt", "ro.dat"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    TempDir dir;
    write_file(dir.at("outside.txt"), "o");
    chmod(dir.at("outside.txt").c_str(), 0444);
    lay_out_mixed(dir.at("work"), dir.at("outside.txt"));
    lay_out_mixed(dir.at("untouched"), dir.at("outside.txt"));
    clear_and_delete_matching(dos_form(dir.at("WORK")) + "\\" + c.pattern);
    EXPECT_EQ(list_dir(dir.at("work")), c.left);
    std::vector<std::string> untouched_left;
    for (const std::string& entry : entries_with_modes(dir.at("untouched"))) {
      const std::string name = entry.substr(0, entry.find(' '));
      if (std::find(c.left.begin(), c.left.end(), name) != c.left.end()) untouched_left.push_back(entry);
    }
    EXPECT_EQ(entries_with_modes(dir.at("work")), untouched_left);
    EXPECT_EQ(mode_of(dir.at("outside.txt")), 0444u) << "a link is never followed";
    EXPECT_EQ(read_file(dir.at("work/Sub/inner.txt")), "i");
  }
}

TEST(ClearAndDeleteMatching, EmptiesEveryKindButDirectories) {
  TempDir dir;
  write_file(dir.at("outside.txt"), "o");
  lay_out_mixed(dir.at("w"), dir.at("outside.txt"));
  clear_and_delete_matching(dos_form(dir.at("W")) + "\\*.*");
  EXPECT_EQ(list_dir(dir.at("w")), (Names{"Sub"}));
}
