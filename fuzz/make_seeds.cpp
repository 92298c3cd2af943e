// Writes the seed corpus of every fuzz target into DIR/<target>/: archives made by the
// tests' own builders, the demo's sample LZH, GIF and UPLIST.BBS, a velmoro.cfg text and
// a word list.
//   make_seeds DIR
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "demo/readers/sample_files.hpp"
#include "tests/support/adapters_archives.hpp"
#include "tests/support/deflated_zip.hpp"
#include "tests/support/lzh_shapes.hpp"
#include "tests/support/zip_layout.hpp"

namespace {

// A technical listing as 7-Zip prints it for a RAR 5 archive (two entries, a link).
const char SEVENZIP_LISTING[] =
    "\n7-Zip [64] 26.02\n\nListing archive: upload.rar\n\n--\nPath = upload.rar\nType = Rar5\n"
    "Physical Size = 336\n\n----------\n"
    "Path = A.TXT\nFolder = -\nSize = 5\nAttributes =  -rw-r--r--\nEncrypted = -\nSymbolic Link = \n"
    "Hard Link = \nCopy Link = \n\n"
    "Path = L\nFolder = -\nSize = 5\nAttributes =  lrwxr-xr-x\nEncrypted = -\nSymbolic Link = A.TXT\n"
    "Hard Link = \nCopy Link = \n\nWarnings: 1\n";

void write_seed(const std::string& dir, const std::string& target, int number, const std::string& bytes) {
  std::string folder = dir + "/" + target;
  mkdir(folder.c_str(), 0755);
  std::ofstream(folder + "/seed" + std::to_string(number), std::ios::binary) << bytes;
}

const std::vector<TestMember> MEMBERS = {{"README.TXT", "read me\r\n"}, {"DATA/GAME.DAT", "line 1\r\nline 2\r\n"}};
const std::vector<TestMember> WITH_LINK = {{"A.TXT", "a"}, {"L", "A.TXT", true}};

// A listing as lsar -ja -e latin1 prints it, names escaped.
const char LSAR_LISTING[] = R"({
  "lsarFormatVersion": 2,
  "lsarContents": [
    {"XADFileName": "README.TXT", "ZooIsDeleted": 0, "XADFileSize": 9, "XADIndex": 0},
    {"XADFileName": "DATA/G\u00c1ME.DAT", "ZooIsDeleted": 1, "XADFileSize": 16, "XADIndex": 1,
     "lsarTestResult": "ok", "ZooShortnameData": "\u0047\ud83d\ude00", "XADLastModificationDate": -1.5e+3}
  ],
  "lsarEncoding": "latin1", "lsarConfidence": 1, "lsarFormatName": "Zoo",
  "lsarProperties": {"XADArchiveName": "GAME.ZOO", "XADVolumes": ["GAME.ZOO"], "flag": true, "none": null}
})";

// ZIP64 records and extra fields, a deflated member and junk between members.
LaidArchive wide_archive() {
  return {.entries = {{.name = "A.TXT", .data = "deflated\r\n", .method = 8, .zip64 = true, .gap = "JUNK"},
                      {.name = "B.TXT", .data = "stored\r\n", .zip64 = true}},
          .zip64_end = true};
}

LaidArchive unicode_archive() {
  return {.entries = {{.name = "_15.TXT", .data = "euro\r\n", .extra = unicode_path_extra("_15.TXT", "\xE2\x82\xAC" "15.TXT")}}};
}

std::string config_text() {
  std::string text;
  for (int line = 1; line <= 36; ++line) text += line == 19 ? "65535\n" : "C:\\BBS\\" + std::to_string(line) + "\\\n";
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_seeds DIR\n");
    return 2;
  }
  std::string dir = argv[1];
  mkdir(dir.c_str(), 0755);
  // The ZIP readers share their seeds: the native target goes on where the headers pass.
  for (const char* target : {"fuzz_zip_headers", "fuzz_zip_native"}) {
    write_seed(dir, target, 1, zip_bytes(MEMBERS, "a comment"));
    write_seed(dir, target, 2, zip_bytes(WITH_LINK));
    write_seed(dir, target, 3,
               packed_zip_bytes({honest_member("A.TXT", config_text()), honest_member("B.TXT", "short\r\n")}));
    write_seed(dir, target, 4, zip_layout_bytes(wide_archive()));
    write_seed(dir, target, 5, zip_layout_bytes(unicode_archive()));
    write_seed(dir, target, 6,
               packed_zip_bytes({honest_member("DUP/X.TXT", "one"), honest_member("x.txt", "two"),
                                 {"S.TXT", "stored", 0, 0, 6}}));
  }
  write_seed(dir, "fuzz_arj_headers", 1, arj_bytes(MEMBERS));
  for (int level = 0; level <= 2; ++level) write_seed(dir, "fuzz_lzh_headers", level + 1, lzh_bytes(MEMBERS, level));
  write_seed(dir, "fuzz_lzh_headers", 4, lzh_bytes(WITH_LINK, 2));
  write_seed(dir, "fuzz_lzh_headers", 5, "MZ" + std::string(600, '\x90') + lzh_bytes(MEMBERS, 1));
  std::string text;
  for (int i = 0; i < 300; ++i) text += "line " + std::to_string(i) + " of a text that packs\r\n";
  write_seed(dir, "fuzz_lzh_data", 1, lzh_level1({"LONG.TXT", text, "-lh5-"}) + lzh_level0({"S.TXT", "x"}) + lzh_end());
  write_seed(dir, "fuzz_lzh_data", 2,
             lzh_level2({"", "", "-lhd-", {{0x02, "SUB\xFF"}}}) + lzh_level2({"B.TXT", text + text, "-lh5-"}) + lzh_end());
  write_seed(dir, "fuzz_lzh_data", 3, lzh_bytes(MEMBERS, 2));
  write_seed(dir, "fuzz_arc_headers", 1, arc_bytes(MEMBERS));
  write_seed(dir, "fuzz_zoo_headers", 1, zoo_bytes(MEMBERS));
  write_seed(dir, "fuzz_lsar_listing", 1, LSAR_LISTING);
  write_seed(dir, "fuzz_sevenzip_listing", 1, SEVENZIP_LISTING);
  // The first byte picks the packing: 0 a plain tar.
  write_seed(dir, "fuzz_tar_headers", 1, std::string(1, '\0') + tar_bytes(MEMBERS));
  write_seed(dir, "fuzz_tar_headers", 2, std::string(1, '\0') + tar_bytes(WITH_LINK));
  std::vector<TestTrack> tracks = {{0, 0, {{1, std::string(512, 'a')}, {2, std::string(512, '\xE5'), 1}}},
                                   {1, 0, {{1, std::string(256, 'x'), 2}}}};
  write_seed(dir, "fuzz_td0", 1, td0_bytes(tracks, "a comment"));
  write_seed(dir, "fuzz_td0", 2, td0_bytes(tracks, "", true));
  write_seed(dir, "fuzz_gif", 1, sample_gif(16, 8, 4));
  write_seed(dir, "fuzz_gif", 2, sample_gif(3, 3, 1));
  write_seed(dir, "fuzz_config", 1, config_text());
  write_seed(dir, "fuzz_upload_list", 1, sample_upload_list({{"GAME.ZIP", "A game"}, {"TOOLS.LZH", "Tools"}}));
  write_seed(dir, "fuzz_word_list", 1, "GAME.ZIP  *.EXE\r\nverylongentrythatisskipped\r\nCRACK END MORE");
  return 0;
}
