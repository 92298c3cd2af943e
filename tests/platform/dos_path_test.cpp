#include "platform/ascii_case.hpp"
#include "platform/dos_path.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

#include "tests/support/test_support.hpp"

namespace {

// The DOS form of a host path: drive letter and backslashes.
std::string dos_form(const std::string& host) {
  std::string dos = "C:";
  for (char ch : host) dos += ch == '/' ? '\\' : ch;
  return dos;
}

class DosPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    write_file(dir.at("Upload/File.TXT"), "x");
    write_file(dir.at("Upload/Sub/deep.dat"), "x");
    write_file(dir.at("dup"), "x");
    write_file(dir.at("DUP"), "x");
  }
  // What a DOS path below the temporary directory resolves to, relative to that directory.
  std::string resolved(const std::string& dos_relative) {
    std::string host = host_path(dos_form(dir.path()) + "\\" + dos_relative);
    return host.substr(dir.path().size() + 1);
  }
  TempDir dir;
};

TEST_F(DosPathTest, ResolvesEachComponentCaseInsensitively) {
  EXPECT_EQ(resolved("Upload\\File.TXT"), "Upload/File.TXT");
  EXPECT_EQ(resolved("UPLOAD\\FILE.TXT"), "Upload/File.TXT");
  EXPECT_EQ(resolved("upload/sub\\DEEP.DAT"), "Upload/Sub/deep.dat");
  EXPECT_EQ(resolved("UPLOAD\\\\file.txt"), "Upload/File.TXT");
  EXPECT_EQ(resolved("UPLOAD\\NEW\\X.TXT"), "Upload/NEW/X.TXT");
  EXPECT_EQ(resolved("upload\\"), "Upload/");
  EXPECT_EQ(resolved("upload\\sub\\"), "Upload/Sub/");
  // The directory exists as written and only the name is matched: the separators still collapse.
  EXPECT_EQ(resolved("Upload\\\\Sub//DEEP.DAT"), "Upload/Sub/deep.dat");
  EXPECT_EQ(resolved("dup\\X.TXT"), "dup/X.TXT") << "a file is no directory to look in";
}

TEST_F(DosPathTest, SeveralMatchesPickTheExactThenTheBytewiseSmallest) {
  EXPECT_EQ(resolved("dup"), "dup");
  EXPECT_EQ(resolved("DUP"), "DUP");
  EXPECT_EQ(resolved("Dup"), "DUP");
  EXPECT_EQ(resolved("dUp"), "DUP");
}

TEST_F(DosPathTest, ARememberedMatchThatWasRenamedIsLookedUpAgain) {
  EXPECT_EQ(resolved("upload\\file.txt"), "Upload/File.TXT");
  ASSERT_EQ(rename(dir.at("Upload").c_str(), dir.at("UPLOAD").c_str()), 0);
  EXPECT_EQ(resolved("upload\\file.txt"), "UPLOAD/File.TXT");
  ASSERT_EQ(rename(dir.at("UPLOAD/File.TXT").c_str(), dir.at("UPLOAD/FILE.txt").c_str()), 0);
  EXPECT_EQ(resolved("upload\\file.txt"), "UPLOAD/FILE.txt");
}

TEST_F(DosPathTest, RelativePathsStartAtTheCurrentDirectory) {
  char* saved = getcwd(nullptr, 0);
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  EXPECT_EQ(host_path("UPLOAD\\FILE.TXT"), "Upload/File.TXT");
  EXPECT_EQ(host_path("C:upload\\sub"), "Upload/Sub");
  EXPECT_EQ(host_path(".\\upload\\..\\dup"), "./Upload/../dup");
  EXPECT_EQ(chdir(saved), 0);
  free(saved);
}

TEST(DosPath, DriveIsDroppedAndPosixPathsStayAsWritten) {
  EXPECT_EQ(host_path("C:\\VELMORO_NO_SUCH\\"), "/VELMORO_NO_SUCH/");
  EXPECT_EQ(host_path("d:/VELMORO_NO_SUCH/Tool.EXE"), "/VELMORO_NO_SUCH/Tool.EXE");
  EXPECT_EQ(host_path("/srv/velmoro_no_such/tools/"), "/srv/velmoro_no_such/tools/");
  EXPECT_EQ(host_path(""), "");
}

TEST(DosPath, SplitsIntoDirectoryAndName) {
  EXPECT_EQ(dos_directory_part("C:\\WORK\\*.*"), "C:\\WORK\\");
  EXPECT_EQ(dos_name_part("C:\\WORK\\*.*"), "*.*");
  EXPECT_EQ(dos_directory_part("C:*.*"), "C:");
  EXPECT_EQ(dos_directory_part("work/a.txt"), "work/");
  EXPECT_EQ(dos_directory_part("A.TXT"), "");
  EXPECT_EQ(host_join("", "a"), "a");
  EXPECT_EQ(host_join("/w/", "a"), "/w/a");
  EXPECT_EQ(host_join("/w", "a"), "/w/a");
}

TEST(DosPath, AcceptsOnlyNamesDosCouldHold) {
  for (const char* good : {"A", "FILE.TXT", "file.txt", "12345678.123", "A.B", "!#$%&'()",
                           "-@^_`{}~.ZIP", "\x80\xFF.\xE4"}) {
    EXPECT_TRUE(is_dos_name(good)) << good;
  }
  for (const char* bad : {"", ".", "..", "123456789", "A.1234", "FILE.", ".TXT", "A B.TXT",
                          "A.B.C", "A+B", "A,B", "A;B", "A[B]", "A=B", "A\"B", "A*B", "A?B",
                          "A/B", "A\\B", "A\tB", "A|B", "A<B", "A:B", "LONGNAME.TXT "}) {
    EXPECT_FALSE(is_dos_name(bad)) << bad;
  }
}

TEST(DosPath, CaseChangesTouchOnlyAsciiLetters) {
  EXPECT_EQ(upper_ascii("velmoro.cfg \x84"), "VELMORO.CFG \x84");
  EXPECT_EQ(lower_ascii("VELMORO.CFG \x8E"), "velmoro.cfg \x8E");
}

}  // namespace
