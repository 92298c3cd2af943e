#include "platform/dir_search.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>

#include "tests/support/test_support.hpp"

namespace {

constexpr uint8_t ALL = ATTR_HIDDEN | ATTR_SYSTEM | ATTR_DIRECTORY;

std::string dos_form(const std::string& host) {
  std::string dos = "C:";
  for (char ch : host) dos += ch == '/' ? '\\' : ch;
  return dos;
}

std::vector<std::string> found_names(const std::string& pattern, uint8_t attributes) {
  std::vector<std::string> names;
  DirSearch search;
  DirEntry entry;
  for (bool found = find_first(pattern, attributes, search, entry); found; found = find_next(search, entry)) {
    names.push_back(entry.name);
  }
  return names;
}

DirEntry only_entry(const std::string& pattern) {
  DirSearch search;
  DirEntry entry;
  EXPECT_TRUE(find_first(pattern, ALL, search, entry)) << pattern;
  return entry;
}

void set_mtime(const std::string& host, time_t when) {
  const struct timespec times[2] = {{when, 0}, {when, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, host.c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
}

time_t local_time(int year, int month, int day, int hour, int minute, int second) {
  struct tm local = {};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  local.tm_isdst = -1;
  return mktime(&local);
}

class DirSearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    write_file(dir.at("Work/b.txt"), "abc");
    write_file(dir.at("Work/A.DAT"), "");
    write_file(dir.at("Work/noext"), "");
    write_file(dir.at("Work/.hidden"), "");
    write_file(dir.at("Work/ro.txt"), "");
    chmod(dir.at("Work/ro.txt").c_str(), 0444);
    write_file(dir.at("Work/sub/inner.txt"), "");
    symlink("b.txt", dir.at("Work/link").c_str());
    symlink("missing", dir.at("Work/dangling").c_str());
  }
  // The DOS pattern for a name pattern inside the work directory, its name in upper case.
  std::string in_work(const std::string& name) { return dos_form(dir.path()) + "\\WORK\\" + name; }
  std::vector<std::string> names(const std::string& name, uint8_t attributes) {
    return found_names(in_work(name), attributes);
  }
  TempDir dir;
};

using Names = std::vector<std::string>;

TEST_F(DirSearchTest, AttributesChooseWhatIsReturned) {
  EXPECT_EQ(names("*.*", 0), (Names{"A.DAT", "b.txt", "noext", "ro.txt"}));
  EXPECT_EQ(names("*.*", ATTR_HIDDEN), (Names{".hidden", "A.DAT", "b.txt", "noext", "ro.txt"}));
  EXPECT_EQ(names("*.*", ATTR_DIRECTORY), (Names{"A.DAT", "b.txt", "noext", "ro.txt", "sub"}));
  EXPECT_EQ(names("*.*", ATTR_SYSTEM), (Names{"A.DAT", "b.txt", "dangling", "link", "noext", "ro.txt"}));
  EXPECT_EQ(names("*.*", ALL),
            (Names{".hidden", "A.DAT", "b.txt", "dangling", "link", "noext", "ro.txt", "sub"}));
}

TEST_F(DirSearchTest, PatternsMatchLikeDos) {
  EXPECT_EQ(names("*.TXT", 0), (Names{"b.txt", "ro.txt"}));
  EXPECT_EQ(names("NOEXT.*", 0), (Names{"noext"}));
  EXPECT_EQ(names("*.", 0), (Names{"noext"}));
  EXPECT_EQ(names("?.DAT", 0), (Names{"A.DAT"}));
  EXPECT_EQ(names("B.TXT", 0), (Names{"b.txt"}));
  EXPECT_EQ(names("SUB", ATTR_DIRECTORY), (Names{"sub"}));
  EXPECT_EQ(names("*.ZIP", ALL), (Names{}));
  EXPECT_EQ(names("", ALL), (Names{}));
  EXPECT_EQ(found_names(in_work("NOSUCH\\*.*"), ALL), (Names{}));
}

TEST_F(DirSearchTest, EntriesCarryDosAttributes) {
  EXPECT_EQ(only_entry(in_work("b.txt")).attrib, ATTR_ARCHIVE);
  EXPECT_EQ(only_entry(in_work("ro.txt")).attrib, ATTR_ARCHIVE | ATTR_READ_ONLY);
  EXPECT_EQ(only_entry(in_work(".hidden")).attrib, ATTR_ARCHIVE | ATTR_HIDDEN);
  EXPECT_EQ(only_entry(in_work("sub")).attrib, ATTR_DIRECTORY);
  EXPECT_EQ(only_entry(in_work("link")).attrib, ATTR_SYSTEM);
  EXPECT_EQ(only_entry(in_work("b.txt")).size, 3u);
}

TEST_F(DirSearchTest, RelativePatternsSearchTheCurrentDirectory) {
  char* saved = getcwd(nullptr, 0);
  ASSERT_EQ(chdir(dir.at("Work/sub").c_str()), 0);
  EXPECT_EQ(found_names("*.*", 0), (Names{"inner.txt"}));
  EXPECT_EQ(found_names("..\\*.DAT", 0), (Names{"A.DAT"}));
  EXPECT_EQ(chdir(saved), 0);
  free(saved);
}

TEST_F(DirSearchTest, SizeIsClampedTo32Bits) {
  ASSERT_EQ(truncate(dir.at("Work/b.txt").c_str(), 0x100000005LL), 0);
  EXPECT_EQ(only_entry(in_work("b.txt")).size, 0xFFFFFFFFu);
}

class DosStampTest : public DirSearchTest {
 protected:
  // The DOS date and time words of a file modified at a local time.
  std::pair<uint16_t, uint16_t> stamp(int year, int month, int day, int hour, int minute, int second) {
    set_mtime(dir.at("Work/b.txt"), local_time(year, month, day, hour, minute, second));
    DirEntry entry = only_entry(in_work("b.txt"));
    return {entry.date, entry.time};
  }
};

constexpr uint16_t date_word(int year, int month, int day) {
  return static_cast<uint16_t>((year - 1980) << 9 | month << 5 | day);
}
constexpr uint16_t time_word(int hour, int minute, int second) {
  return static_cast<uint16_t>(hour << 11 | minute << 5 | second / 2);
}

TEST_F(DosStampTest, ModificationTimeGivesLocalDateAndTimeWords) {
  using Stamp = std::pair<uint16_t, uint16_t>;
  EXPECT_EQ(stamp(2021, 3, 15, 10, 20, 31), (Stamp{date_word(2021, 3, 15), time_word(10, 20, 30)}));
  EXPECT_EQ(stamp(1980, 1, 1, 0, 0, 0), (Stamp{date_word(1980, 1, 1), 0}));
  EXPECT_EQ(stamp(1999, 12, 31, 23, 59, 59), (Stamp{date_word(1999, 12, 31), time_word(23, 59, 58)}));
  EXPECT_EQ(stamp(1975, 6, 1, 12, 0, 0), (Stamp{date_word(1980, 1, 1), 0}));
  EXPECT_EQ(stamp(2150, 6, 1, 12, 0, 0), (Stamp{date_word(2107, 12, 31), time_word(23, 59, 58)}));
}

}  // namespace
