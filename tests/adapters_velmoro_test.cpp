// velmoro itself on a board whose configuration points at the built adapters: real ZIP,
// ARJ and ARC uploads and a hand-built LZH upload are tested, unpacked, converted to ZIP
// and given the board's comment; a damaged upload is deleted; a ZIP upload is converted to
// ZOO by our own packer.
#include <gtest/gtest.h>

#include "common/config.hpp"
#include "tests/adapters_archives.hpp"
#include "tests/adapters_support.hpp"
#include "tests/board_fixture.hpp"

namespace {

const std::string ZIP = "/usr/bin/zip";
const std::string UNZIP = "/usr/bin/unzip";
const std::string ARJ = "/usr/bin/arj";
const std::string ARC = "/usr/bin/arc";
const std::string NOMARCH = "/usr/bin/nomarch";
const std::string LHASA = "/usr/bin/lhasa";
const std::string COMMENT = "Uploaded to The Board\r\nCall again!\r\n";

std::string long_text(const std::string& word) {
  std::string text;
  for (int i = 1; i <= 100; ++i) text += word + " " + std::to_string(i) + "\r\n";
  return text;
}

// UPLIST.BBS with a record for each upload.
std::string upload_list(const std::vector<std::string>& names) {
  std::string bytes(3 + 176 * names.size(), '\0');
  bytes[0] = static_cast<char>(names.size());
  for (size_t i = 0; i < names.size(); ++i) bytes.replace(3 + 176 * i, names[i].size(), names[i]);
  return bytes;
}

std::string listed_name(const std::string& list, int index) {
  std::string field = list.substr(3 + 176 * index, 12);
  return field.substr(0, field.find('\0'));
}

// The board of the in-process runs, its tools switched to the built adapters.
class AdapterBoard : public BoardTest {
 protected:
  void SetUp() override {
    BoardTest::SetUp();
    for (const std::string& tool : {ZIP, UNZIP, ARJ, ARC, NOMARCH, LHASA}) {
      if (!have_program(tool)) GTEST_SKIP() << tool << " is not installed";
    }
    Config& c = settings();
    std::string tools = std::string(ADAPTERS_DIR) + "/";
    for (std::string* path : {&c.arj_path, &c.lha_path, &c.pkzip_path, &c.pak_path, &c.zoo_path, &c.pkpak_path,
                              &c.sqz_path, &c.recom_path, &c.tdcheck_path}) {
      *path = tools;
    }
    c.conversion_letter = "C";
    c.comment_mode = "B";
    c.failed_action = "A";
    write_config();
    write_file(board("comment.dat"), COMMENT);
  }

  // Makes a member file in the board's scratch directory and returns its path.
  std::string member(const std::string& name, const std::string& content) {
    write_file(board("scratch/" + name), content);
    return board("scratch/" + name);
  }
  std::string upload(const std::string& name) const { return board("UPLOADS/" + name); }

  // The members of a ZIP upload, unpacked by the adapter.
  std::vector<std::pair<std::string, std::string>> zip_members(const std::string& name) {
    TempDir out;
    EXPECT_EQ(run_program(adapter("pkunzip.exe"), {"-o", upload(name), out.path()}).code, 0) << name;
    return files_in(out.path());
  }
};

}  // namespace

TEST_F(AdapterBoard, VelmoroTestsUnpacksAndConvertsRealUploadsThroughTheAdapters) {
  std::string a = member("README.TXT", "read me\r\n"), b = member("GAME.EXE", long_text("code"));
  ASSERT_EQ(run_program(ZIP, {"-j", "-q", "-X", upload("GOOD.ZIP"), a, b}).code, 0);
  ASSERT_EQ(run_program(ARJ, {"a", "-i", "-y", "-e", upload("GAME.ARJ"), a, b}).code, 0);
  ASSERT_EQ(run_program(ARC, {"a", upload("OLD.ARC"), a, b}).code, 0);
  write_file(upload("DOCS.LZH"), lzh_bytes({{"README.TXT", "read me\r\n"}, {"GAME.EXE", long_text("code")}}, 1));
  std::string good = read_file(upload("GOOD.ZIP"));
  write_file(upload("BAD.ZIP"), flipped(good, good.size() / 2));
  write_file(board("uplist.bbs"), upload_list({"GOOD.ZIP", "GAME.ARJ", "OLD.ARC", "DOCS.LZH", "BAD.ZIP"}));

  ASSERT_EQ(run_velmoro({"N", uploads_dir(), "JOHN_DOE"}), 0) << log_text();

  EXPECT_EQ(list_dir(board("UPLOADS")),
            (std::vector<std::string>{"DOCS.ZIP", "GAME.ZIP", "GOOD.ZIP", "OLD.ZIP"}));
  std::vector<std::pair<std::string, std::string>> expected = {{"GAME.EXE", long_text("code")},
                                                               {"README.TXT", "read me\r\n"}};
  for (const char* name : {"DOCS.ZIP", "GAME.ZIP", "GOOD.ZIP", "OLD.ZIP"}) {
    EXPECT_EQ(zip_members(name), expected) << name;
    std::string archive = read_file(upload(name));
    EXPECT_EQ(archive.substr(archive.size() - COMMENT.size()), COMMENT) << name;
    EXPECT_EQ(run_program(UNZIP, {"-tqq", upload(name)}).code, 0) << name;
  }
  std::string list = read_file(board("uplist.bbs"));
  EXPECT_EQ(listed_name(list, 1), "GAME.ZIP");
  EXPECT_EQ(listed_name(list, 2), "OLD.ZIP");
  EXPECT_EQ(listed_name(list, 3), "DOCS.ZIP");
  EXPECT_FALSE(host_exists(board("WORK")));
  EXPECT_EQ(list_dir(board("FAILED")), std::vector<std::string>{});
}

TEST_F(AdapterBoard, WhatCannotBeDoneHereIsReportedWithTheDosProgramsCodes) {
  settings().conversion_letter = "B";  // LZH: no packer on this system
  settings().mail_reports = "Y";
  settings().slmail_path = board("tools/");
  write_config();
  install_fake_tool(board("tools"), "slmail.exe");
  std::string a = member("README.TXT", "read me\r\n");
  ASSERT_EQ(run_program(ARJ, {"a", "-i", "-y", "-e", upload("GAME.ARJ"), a}).code, 0);
  write_file(board("uplist.bbs"), upload_list({"GAME.ARJ"}));

  ASSERT_EQ(run_velmoro({"N", uploads_dir(), "JOHN_DOE"}), 0) << log_text();

  std::string report = read_file(board("velmoro.slm"));
  EXPECT_NE(report.find("\\whFile was decompressed successfully/integrity was okay.\\no"), std::string::npos)
      << report;
  EXPECT_NE(report.find("\\lrLHA terminated with a fatal error.\\no"), std::string::npos) << report;
  EXPECT_NE(log_text().find("Conversion-FAIL"), std::string::npos) << log_text();
}

TEST_F(AdapterBoard, ConversionLetterEPacksAZipUploadIntoOurOwnZooArchive) {
  const std::string unar = "/usr/bin/unar";
  if (!have_program(unar) || !have_program("/usr/bin/lsar")) GTEST_SKIP() << "unar is not installed";
  settings().conversion_letter = "E";
  settings().comment_mode = "C";
  write_config();
  std::string a = member("README.TXT", "read me\r\n"), b = member("GAME.EXE", long_text("code"));
  ASSERT_EQ(run_program(ZIP, {"-j", "-q", "-X", upload("GOOD.ZIP"), a, b}).code, 0);
  write_file(board("uplist.bbs"), upload_list({"GOOD.ZIP"}));

  ASSERT_EQ(run_velmoro({"N", uploads_dir(), "JOHN_DOE"}), 0) << log_text();

  EXPECT_EQ(list_dir(board("UPLOADS")), std::vector<std::string>{"GOOD.ZOO"});
  EXPECT_EQ(listed_name(read_file(board("uplist.bbs")), 0), "GOOD.ZOO");
  EXPECT_EQ(run_program("/usr/bin/lsar", {"-t", upload("GOOD.ZOO")}).code, 0);
  for (const auto& [name, data] : {std::pair<std::string, std::string>{"GAME.EXE", long_text("code")},
                                   {"README.TXT", "read me\r\n"}}) {
    TempDir out;
    ASSERT_EQ(run_program(unar, {"-q", "-f", "-D", "-o", out.path(), upload("GOOD.ZOO"), name}).code, 0) << name;
    EXPECT_EQ(read_file(out.at(name)), data) << name;
  }
  EXPECT_FALSE(host_exists(board("WORK")));
}
