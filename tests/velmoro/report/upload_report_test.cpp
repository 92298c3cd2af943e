// The upload report velmoro.slm: every stage's words for every code, the verdict, the
// exact bytes of a whole report and its two error exits.
#include "velmoro/report/upload_report.hpp"

#include <filesystem>

#include "common/config.hpp"
#include "platform/clock.hpp"
#include "tests/support/board_fixture.hpp"
#include "tests/support/test_support.hpp"
#include "velmoro/report/report_stages.hpp"
#include "velmoro/state/run_state.hpp"

namespace fs = std::filesystem;

namespace {

// A message with the empty line that follows it.
std::string msg(const std::string& text) { return text + "\r\n\r\n"; }

const std::string DECOMPRESSED =
    msg(R"(\whFile was decompressed successfully/integrity was okay.\no)");
const std::string CRC_ERROR = msg(R"(\lrCRC or other unknown error occurred.\no)");
const std::string ZIP_ERROR = msg(R"(\lrThere was an error in the ZIP archive.\no)");
const std::string CONTROL_C = msg(R"(\lrUser pressed Control-C or Control-Break.\no)");
const std::string ARCHIVE_CORRUPTED = msg(R"(\lrArchive corrupted.\no)");
const std::string NO_VIRUS = msg(R"(\whNo viruses detected.\no)");
const std::string VIRUS = msg(R"(\lr***A virus was detected!!!***\no)");
const std::string DELETED = msg(R"(\whFile has been \lrDELETED\wh.\no)");
const std::string MOVED = msg(R"(\whFile has been \lrMOVED\wh.\no)");
const std::string PASSED = msg(R"(\whFile passed all tests \bl\iv\wh OK \no\wh.\no)");
const std::string SKIPPED = msg(R"(\whFile was \grSKIPPED\wh.\no)");

class UploadReportTest : public BoardTest {
 public:
  void SetUp() override {
    BoardTest::SetUp();
    // The verdict hands the report to the mail utility: give it one that accepts.
    install_fake_tool(board("tools"), "slmail.exe");
    config.slmail_path = board("tools/slmail.exe");
    config.mail_to_1 = "THE SYSOP";
    config.mail_to_2 = "NONE";
    config.status_line = "N";
    config.added_file = "BBSAD.TXT";
  }

  // What one report_stage call writes into a report that did not exist.
  std::string written(int stage, int code) {
    fs::remove(board(REPORT_FILE));
    report_stage(stage, code);
    return read_file(board(REPORT_FILE));
  }
};

struct StageCase {
  int stage;
  int code;
  std::string expected;
};

TEST_F(UploadReportTest, StagesWithOneMessagePerCode) {
  const StageCase cases[] = {
      {STAGE_REJECT_LIST, 1, msg(R"(\lrFile was specified in REJECT.DAT\no)")},
      {STAGE_REJECT_LIST, 0, ""},
      {STAGE_REJECT_LIST, 2, msg(R"(\lrThe file's name is not a DOS name; the file was not passed.\no)")},
      {STAGE_REJECT_LIST, 3,
       msg(R"(\lrDOS cannot tell the file's name from another upload's; the file was not passed.\no)")},
      {STAGE_REJECT_LIST, 4, ""},
      {STAGE_IDENTIFY, 1, msg(R"(\whFile is an ARJ self-extracting archive.\no)")},
      {STAGE_IDENTIFY, 2, msg(R"(\whFile is an LHA self-extracting archive.\no)")},
      {STAGE_IDENTIFY, 6, msg(R"(\whFile is a ZIP self-extracting archive.\no)")},
      {STAGE_IDENTIFY, 10, msg(R"(\whFile is not of a recognized type.\no)")},
      {STAGE_IDENTIFY, 0, ""},
      {STAGE_IDENTIFY, 3, ""},
      {STAGE_IDENTIFY, 11, ""},
      {STAGE_DATE_TEST, 1, msg(R"(\lrDate testing failed - Files too old.\no)")},
      {STAGE_DATE_TEST, 0, ""},
      {STAGE_DESCRIPTION, 0, msg(R"(\whNo DESC.SDI file was available for use.\no)")},
      {STAGE_DESCRIPTION, 1, msg(R"(\whAdded contents of DESC.SDI to file description.\no)")},
      {STAGE_DESCRIPTION, 2, ""},
      {STAGE_REMOVE_LIST, 1,
       msg(R"(\whOne or more files removed from archive per REMOVE.DAT.\no)")},
      {STAGE_REMOVE_LIST, 0, ""},
      {STAGE_ADD_FILE, 1, msg(R"(\whBBSAD.TXT was successfully added to archive.\no)")},
      {STAGE_ADD_FILE, 0, ""},
      {-1, 1, ""},
      {14, 0, ""},
      {14, 1, ""},
      {99, 0, ""},
  };
  for (const StageCase& c : cases) {
    EXPECT_EQ(written(c.stage, c.code), c.expected) << c.stage << " " << c.code;
  }
}

struct KindCase {
  int16_t kind;
  int code;
  std::string expected;
};

TEST_F(UploadReportTest, TestAndExtractionAreWordedForTheArchiveKind) {
  const KindCase cases[] = {
      {KIND_ARJ, 0, DECOMPRESSED},
      {KIND_ARJ, 1, msg(R"(\lrARJ reported an error (File not found or other).\no)")},
      {KIND_ARJ, 2, msg(R"(\lrARJ terminated with a fatal error.\no)")},
      {KIND_ARJ, 3, msg(R"(\lrFile had a CRC or header error.\no)")},
      {KIND_ARJ, 4, msg(R"(\lrARJ-SECURITY error or attempted to change an ARJ-SECURED file.\no)")},
      {KIND_ARJ, 5,
       msg(R"(\lrNot enough disk space to extract file or a write error occurred.\no)")},
      {KIND_ARJ, 6, msg(R"(\lrCould not open file.\no)")},
      {KIND_ARJ, 7, msg(R"(\lrBad or illegal parameters passed to ARJ.\no)")},
      {KIND_ARJ, 8, msg(R"(\lrARJ ran out of memory!\no)")},
      {KIND_ARJ, 9, ""},
      {KIND_ARJ, 256, ""},
      {KIND_LZH, 0, DECOMPRESSED},
      {KIND_LZH, 1,
       msg(R"(\lrCRC error occurred, disk space ran out, or files already existed.\no)")},
      {KIND_LZH, 2, msg(R"(\lrLHA terminated with a fatal error.\no)")},
      {KIND_LZH, 3, msg(R"(\lrFailed to write temporary files into the archive.\no)")},
      {KIND_LZH, 4, ""},
      {KIND_PAK, 0, DECOMPRESSED},
      {KIND_PAK, 1, msg(R"(\lrFile had a CRC error or the file was not found.\no)")},
      {KIND_PAK, 2, msg(R"(\lrPAK ran out of memory!\no)")},
      {KIND_PAK, 7, msg(R"(\lrA disk error occurred.\no)")},
      {KIND_PAK, 3, ""},
      {KIND_SDN, 0, DECOMPRESSED},
      {KIND_SDN, 2, msg(R"(\lrPAK ran out of memory!\no)")},
      {KIND_SDN, 7, msg(R"(\lrA disk error occurred.\no)")},
      {KIND_ZOO, 0, DECOMPRESSED},
      {KIND_ZOO, 1, CRC_ERROR},
      {KIND_ZOO, 256, CRC_ERROR},
      {KIND_ARC, 0, DECOMPRESSED},
      {KIND_ARC, 77, CRC_ERROR},
      {KIND_ARC, -3, CRC_ERROR},
      {KIND_ZIP, 0, DECOMPRESSED},
      {KIND_ZIP, 1, msg(R"(\lrFile had a CRC or other error.\no)")},
      {KIND_ZIP, 2, ZIP_ERROR},
      {KIND_ZIP, 3, ZIP_ERROR},
      {KIND_ZIP, 4, msg(R"(\lrPKUNZIP ran out of memory!\no)")},
      {KIND_ZIP, 8, msg(R"(\lrPKUNZIP ran out of memory!\no)")},
      {KIND_ZIP, 9, msg(R"(\lrFile was not found.\no)")},
      {KIND_ZIP, 10, msg(R"(\lrBad or illegal parameters passed to PKUNZIP.\no)")},
      {KIND_ZIP, 11, msg(R"(\lrNo files to extract, view, etc.\no)")},
      {KIND_ZIP, 12, ""},
      {KIND_ZIP, 49, ""},
      {KIND_ZIP, 50, msg(R"(\lrNot enough disk space to extract archive.\no)")},
      {KIND_ZIP, 51, msg(R"(\lrUnexpected EOF in ZIP file.\no)")},
      {KIND_ZIP, 255, CONTROL_C},
      {KIND_ZIP, 256, ""},
      {KIND_ZIP, 260, ""},
      {KIND_ZIP, 512, ""},
      {KIND_ZIP, -1, ""},
      {KIND_TD0, 0, msg(R"(\whFile passed integrity test successfully.\no)")},
      {KIND_TD0, 1, CRC_ERROR},
      {KIND_TD0, 256, CRC_ERROR},
      {KIND_SQZ, 0, DECOMPRESSED},
      {KIND_SQZ, 1, msg(R"(\lrSQZ ran out of memory!.\no)")},
      {KIND_SQZ, 2, msg(R"(\lrError writing to archive file.\no)")},
      {KIND_SQZ, 3, msg(R"(\lrError writing to temporary archive file.\no)")},
      {KIND_SQZ, 4, msg(R"(\lrError writing to extracted file.\no)")},
      {KIND_SQZ, 5, msg(R"(\lrError reading from archive file.\no)")},
      {KIND_SQZ, 6, msg(R"(\lrError reading from file to archive.\no)")},
      {KIND_SQZ, 7, msg(R"(\lrError opening archive file.\no)")},
      {KIND_SQZ, 8, msg(R"(\lrError opening file to archive.\no)")},
      {KIND_SQZ, 9, msg(R"(\lrError opening SFX/SFXJR.EXE.\no)")},
      {KIND_SQZ, 10, msg(R"(\lrError opening temporary archive file.\no)")},
      {KIND_SQZ, 11, msg(R"(\lrError creating archive file.\no)")},
      {KIND_SQZ, 12, msg(R"(\lrError creating temporary archive file.\no)")},
      {KIND_SQZ, 13, msg(R"(\lrError creating file to extract.\no)")},
      {KIND_SQZ, 14, msg(R"(\lrError creating archive file EXE.\no)")},
      {KIND_SQZ, 15, msg(R"(\lrError closing archive file.\no)")},
      {KIND_SQZ, 16, msg(R"(\lrError closing temporary archive file.\no)")},
      {KIND_SQZ, 17, msg(R"(\lrError closing file to archive.\no)")},
      {KIND_SQZ, 18, msg(R"(\lrError closing extracted file.\no)")},
      {KIND_SQZ, 19, ARCHIVE_CORRUPTED},
      {KIND_SQZ, 20, ARCHIVE_CORRUPTED},
      {KIND_SQZ, 21, msg(R"(\lrToo many extensions to copy.\no)")},
      {KIND_SQZ, 22, msg(R"(\lrUnknown switch given.\no)")},
      {KIND_SQZ, 23, msg(R"(\lrIllegal combination of switches.\no)")},
      {KIND_SQZ, 24, msg(R"(\lrUser Control-C break.\no)")},
      {KIND_SQZ, 25, msg(R"(\lrUnknown type of archive file.\no)")},
      {KIND_SQZ, 26, msg(R"(\lrCommands not allowed on SFX.\no)")},
      {KIND_SQZ, 27, msg(R"(\lrArchive file not for MS-DOS.\no)")},
      {KIND_SQZ, 28, msg(R"(\lrCRC errors in archive.\no)")},
      {KIND_SQZ, 29, msg(R"(\lrSQZ.EXE has been tampered with!\no)")},
      {KIND_SQZ, 30, ARCHIVE_CORRUPTED},
      {KIND_SQZ, 31, ""},
      {KIND_GIF, 0, ""},
      {KIND_GIF, 1, ""},
      {KIND_UNKNOWN, 0, ""},
      {KIND_UNKNOWN, 1, ""},
      {KIND_NO_FILES, 0, ""},
      {KIND_NO_FILES, 1, ""},
  };
  for (int stage : {STAGE_INTEGRITY, STAGE_EXTRACT}) {
    for (const KindCase& c : cases) {
      run_state.archive_kind = c.kind;
      EXPECT_EQ(written(stage, c.code), c.expected)
          << "stage " << stage << " kind " << c.kind << " code " << c.code;
    }
  }
}

TEST_F(UploadReportTest, ConversionIsWordedForTheTargetFormat) {
  const KindCase cases[] = {
      {KIND_ARJ, 0, msg(R"(\whFile was converted successfully to ARJ format.\no)")},
      {KIND_ARJ, 8, msg(R"(\lrARJ ran out of memory!\no)")},
      {KIND_ARJ, 9, ""},
      {KIND_LZH, 0, msg(R"(\whFile was converted successfully to LZH format.\no)")},
      {KIND_LZH, 3, msg(R"(\lrFailed to write temporary files into the archive.\no)")},
      {KIND_PAK, 0, msg(R"(\whFile was converted successfully to PAK format.\no)")},
      {KIND_PAK, 7, msg(R"(\lrA disk error occurred.\no)")},
      {KIND_ZOO, 0, msg(R"(\whFile was converted successfully to ZOO format.\no)")},
      {KIND_ZOO, 256, CRC_ERROR},
      {KIND_ARC, 0, msg(R"(\whFile was converted successfully to ARC format.\no)")},
      {KIND_ARC, 1, CRC_ERROR},
      {KIND_SQZ, 0, msg(R"(\whFile was converted successfully to SQZ format.\no)")},
      {KIND_SQZ, 30, ARCHIVE_CORRUPTED},
      {KIND_ZIP, 0, msg(R"(\whFile was converted successfully to ZIP format.\no)")},
      {KIND_ZIP, 1, msg(R"(\lrBad file name passed to PKZIP.\no)")},
      {KIND_ZIP, 2, ZIP_ERROR},
      {KIND_ZIP, 3, ZIP_ERROR},
      {KIND_ZIP, 4, msg(R"(\lrPKZIP ran out of memory!\no)")},
      {KIND_ZIP, 11, msg(R"(\lrPKZIP ran out of memory!\no)")},
      {KIND_ZIP, 12, msg(R"(\lrNo files found to compress.\no)")},
      {KIND_ZIP, 13, msg(R"(\lrThe ZIP file passed to PKZIP was not found.\no)")},
      {KIND_ZIP, 14, msg(R"(\lrNot enough disk space to compress files.\no)")},
      {KIND_ZIP, 15, msg(R"(\lrThe ZIP file is read-only and could not be changed.\no)")},
      {KIND_ZIP, 16, msg(R"(\lrBad or illegal parameters passed to PKZIP.\no)")},
      {KIND_ZIP, 17, msg(R"(\lrToo many files in the directory.\no)")},
      {KIND_ZIP, 18, msg(R"(\lrCould not open file.\no)")},
      {KIND_ZIP, 19, ""},
      {KIND_ZIP, 255, CONTROL_C},
      {KIND_ZIP, 256, ""},
      {KIND_ZIP, 267, ""},
      {KIND_ZIP, -1, ""},
      {KIND_GIF, 0, ""},
      {KIND_TD0, 1, ""},
      {KIND_UNKNOWN, 0, ""},
      {0, 0, ""},
  };
  for (const KindCase& c : cases) {
    run_state.archive_kind = KIND_ARJ;
    run_state.conversion_target = c.kind;
    EXPECT_EQ(written(STAGE_CONVERSION, c.code), c.expected)
        << "target " << c.kind << " code " << c.code;
  }
}

TEST_F(UploadReportTest, ATakenTargetNameIsAllTheConversionSays) {
  const std::string exists = msg(R"(\whFile being converted already exists in converted form.\no)");
  run_state.target_exists = TARGET_EXISTS;
  for (int16_t target : {KIND_ZIP, KIND_ARJ, KIND_UNKNOWN}) {
    run_state.conversion_target = target;
    for (int code : {0, 1, 12, 256}) {
      EXPECT_EQ(written(STAGE_CONVERSION, code), exists) << target << " " << code;
    }
  }
  run_state.target_exists = 1;
  run_state.conversion_target = KIND_ZIP;
  EXPECT_EQ(written(STAGE_CONVERSION, 0),
            msg(R"(\whFile was converted successfully to ZIP format.\no)"));
}

struct ScanCase {
  int16_t nav;
  int code;
  std::string expected;
};

// A status that is neither clean nor a virus also says that the file was not passed.
TEST_F(UploadReportTest, VirusScanIsWordedForTheScannerFamily) {
  const std::string not_passed =
      msg(R"(\lrThe virus scan did not complete; the file was not passed.\no)");
  const ScanCase cases[] = {
      {0, 0, NO_VIRUS},
      {0, 1, VIRUS},
      {0, 2, msg(R"(\lrSCAN quit with an unknown error.\no)") + not_passed},
      {0, 3, not_passed},
      {0, 4, not_passed},
      {0, 255, not_passed},
      {0, 256, not_passed},
      {1, 0, not_passed},
      {1, 1, msg(R"(\lr***A virus was detected in memory!!!***.\no)") + not_passed},
      {1, 2, msg(R"(\lr***Virus Clinic may be infected!!!***.\no)") + not_passed},
      {1, 3, VIRUS},
      {1, 4, NO_VIRUS},
      {1, 5, msg(R"(\whDevice driver not active in RAM.\no)") + not_passed},
      {1, 6, msg(R"(\whDevice driver active in RAM.\no)") + not_passed},
      {1, 7, not_passed},
      {1, 255, msg(R"(\lrVirus scan not completed.\no)") + not_passed},
      {1, 256, not_passed},
  };
  for (const ScanCase& c : cases) {
    run_state.nav_scanner = c.nav;
    EXPECT_EQ(written(STAGE_VIRUS_SCAN, c.code), c.expected) << c.nav << " " << c.code;
  }
}

struct GifCase {
  int code;
  int16_t lite;
  std::string expected;
};

TEST_F(UploadReportTest, GifResultsAndPictureData) {
  run_state.gif_signature = "GIF89a";
  run_state.gif_width = 640;
  run_state.gif_height = 480;
  run_state.gif_colors = 256;
  const std::string data = "\\whFormat....: GIF89a\r\n\\whResolution: 640x480x256\r\n";
  const std::string lite = data + msg(R"(\whGIFLite'd.: Yes\no)");
  const std::string plain = data + msg(R"(\whGIFLite'd.: No\no)");
  const std::string not_tested =
      msg(R"(\lrThe picture could not be tested; the file was not passed.\no)");
  const GifCase cases[] = {
      {0, 0, msg(R"(\whGIF passed all tests successfully.\no)") + plain},
      {0, 1, msg(R"(\whGIF passed all tests successfully.\no)") + lite},
      {1, 0, msg(R"(\lrGIF header was invalid or the image was incomplete.\no)")},
      {255, 1, msg(R"(\lrGIFTest experienced an unknown error.\no)") + not_tested},
      {5, 0, msg(R"(\lrGIF was not found or an invalid option was given.\no)") + not_tested + plain},
      {120, 0, not_tested},
      {40, 0, msg(R"(\lrGIF was below minimum resolution.\no)") + plain},
      {50, 1, msg(R"(\lrGIF was below minimum number of colors.\no)") + lite},
      {60, 1, msg(R"(\lrGIF was GIFLite'd -- GIFLite'd GIFs not being accepted.\no)") + lite},
      {10, 0, plain},
      {2, 0, plain},
      {256, 0, plain},
  };
  for (const GifCase& c : cases) {
    run_state.gif_lite = c.lite;
    EXPECT_EQ(written(STAGE_GIF, c.code), c.expected) << c.code << " " << c.lite;
  }
}

TEST_F(UploadReportTest, GifMeasuresAreWrittenAsStored) {
  run_state.gif_signature = "GIF87aXYZ";
  run_state.gif_width = 320;
  run_state.gif_height = -1;
  run_state.gif_colors = 2;
  EXPECT_EQ(written(STAGE_GIF, 10), "\\whFormat....: GIF87a\r\n\\whResolution: 320x-1x2\r\n" +
                                        msg(R"(\whGIFLite'd.: No\no)"));
  run_state.gif_signature = std::string("GIF\0" "89a", 7);
  EXPECT_EQ(written(STAGE_GIF, 10),
            "\\whFormat....: GIF\r\n\\whResolution: 320x-1x2\r\n" +
                msg(R"(\whGIFLite'd.: No\no)"));
}

struct CommentCase {
  const char* mode;
  int code;
  std::string expected;
};

TEST_F(UploadReportTest, CommentStepIsWordedForTheCommentMode) {
  const std::string failed = msg(R"(\lrZIP/ARJ commenting process failed.\no)");
  const CommentCase cases[] = {
      {"a", 0, msg(R"(\whZIP/ARJ comment has been removed.\no)")},
      {"A", 0, msg(R"(\whZIP/ARJ comment has been removed.\no)")},
      {"b", 0, msg(R"(\whZIP/ARJ comment has been added/replaced.\no)")},
      {"B", 0, msg(R"(\whZIP/ARJ comment has been added/replaced.\no)")},
      {"c", 0, ""},
      {"", 0, ""},
      {"a", 1, failed},
      {"b", 255, failed},
      {"c", 256, failed},
  };
  for (const CommentCase& c : cases) {
    config.comment_mode = c.mode;
    EXPECT_EQ(written(STAGE_COMMENT, c.code), c.expected) << c.mode << " " << c.code;
  }
}

TEST_F(UploadReportTest, CompressListPackingAsksForAManualScan) {
  EXPECT_EQ(written(STAGE_COMPRESS_LIST, 0),
            "\\whFile has been compressed per COMPRESS.DAT.\r\n" +
                msg(R"(\lrFile needs to be manually virus scanned by you.\no)"));
  for (int code : {1, 12, 256}) {
    EXPECT_EQ(written(STAGE_COMPRESS_LIST, code), msg(R"(\lrCompression failed.\no)")) << code;
  }
}

struct VerdictCase {
  int16_t final_result;
  int16_t move_failed_files;
  int16_t forced_delete;
  std::string expected;
};

TEST_F(UploadReportTest, VerdictTakesTheFirstRowThatApplies) {
  const VerdictCase cases[] = {
      {RESULT_OK, 0, 0, PASSED},
      {RESULT_OK, 1, 1, PASSED},
      {RESULT_FAILED, 1, 0, MOVED},
      {RESULT_FAILED, 1, 1, DELETED},
      {RESULT_FAILED, 0, 0, DELETED},
      {RESULT_FAILED, 0, 1, DELETED},
      {RESULT_NOT_PROCESSED, 0, 0, SKIPPED},
      {RESULT_NOT_PROCESSED, 1, 0, SKIPPED},
      {RESULT_NOT_PROCESSED, 1, 1, DELETED},
      {RESULT_SKIPPED, 1, 0, ""},
      {RESULT_REJECTED, 0, 0, ""},
      {RESULT_REJECTED, 0, 1, DELETED},
  };
  for (const VerdictCase& c : cases) {
    run_state.final_result = c.final_result;
    run_state.move_failed_files = c.move_failed_files;
    run_state.forced_delete = c.forced_delete;
    EXPECT_EQ(written(STAGE_FINAL, 0), c.expected)
        << c.final_result << " " << c.move_failed_files << " " << c.forced_delete;
  }
}

TEST_F(UploadReportTest, AWholeReportByteForByte) {
  run_state.user_name = "JOHN DOE";
  run_state.archive_kind = KIND_ARJ;
  run_state.conversion_target = KIND_ZIP;
  config.comment_mode = "b";
  start_report("GAME.ARJ", 123456);
  report_stage(STAGE_EXTRACT, 0);
  report_stage(STAGE_VIRUS_SCAN, 0);
  report_stage(STAGE_DESCRIPTION, 1);
  report_stage(STAGE_REMOVE_LIST, 0);
  report_stage(STAGE_ADD_FILE, 1);
  report_stage(STAGE_CONVERSION, 0);
  report_stage(STAGE_COMMENT, 0);
  report_stage(STAGE_FINAL, 0);
  EXPECT_EQ(read_file(board("velmoro.slm")),
            "\\yeJOHN DOE \\whuploaded the file \\yeGAME.ARJ (123456 bytes)\\wh.\r\n"
            "\r\n"
            "\\lgResults were as follows:\r\n"
            "\r\n"
            "\\whFile was decompressed successfully/integrity was okay.\\no\r\n"
            "\r\n"
            "\\whNo viruses detected.\\no\r\n"
            "\r\n"
            "\\whAdded contents of DESC.SDI to file description.\\no\r\n"
            "\r\n"
            "\\whBBSAD.TXT was successfully added to archive.\\no\r\n"
            "\r\n"
            "\\whFile was converted successfully to ZIP format.\\no\r\n"
            "\r\n"
            "\\whZIP/ARJ comment has been added/replaced.\\no\r\n"
            "\r\n"
            "\\whFile passed all tests \\bl\\iv\\wh OK \\no\\wh.\\no\r\n"
            "\r\n");
}

TEST_F(UploadReportTest, EachUploadStartsAFreshReport) {
  run_state.user_name = "A 100%s CALLER";
  run_state.archive_kind = KIND_ZIP;
  start_report("FIRST.ZIP", 10);
  report_stage(STAGE_INTEGRITY, 9);
  start_report("SECOND.ZIP", 0);
  EXPECT_EQ(read_file(board("velmoro.slm")),
            "\\yeA 100%s CALLER \\whuploaded the file \\yeSECOND.ZIP (0 bytes)\\wh.\r\n\r\n"
            "\\lgResults were as follows:\r\n\r\n");
  start_report("HUGE.ZIP", 4294967295u);
  EXPECT_NE(read_file(board("velmoro.slm")).find("(4294967295 bytes)"), std::string::npos);
}

TEST_F(UploadReportTest, StagesAppendAndCreateAMissingReport) {
  write_file(board("velmoro.slm"), "KEPT\r\n");
  report_stage(STAGE_REJECT_LIST, 1);
  report_stage(STAGE_REJECT_LIST, 0);
  EXPECT_EQ(read_file(board("velmoro.slm")),
            "KEPT\r\n" + msg(R"(\lrFile was specified in REJECT.DAT\no)"));
  EXPECT_EQ(written(STAGE_DATE_TEST, 0), "");
  EXPECT_TRUE(host_exists(board("velmoro.slm")));
}

struct ReportError {
  const char* message;
  void (*call)();
};

TEST_F(UploadReportTest, AReportThatCannotBeWrittenEndsTheRun) {
  const ReportError cases[] = {
      {"ERROR: File create failed on VELMORO.SLM!", [] { start_report("GAME.ZIP", 4); }},
      {"ERROR: File open failed on VELMORO.SLM!", [] { report_stage(STAGE_REJECT_LIST, 1); }},
      {"ERROR: File open failed on VELMORO.SLM!", [] { report_stage(STAGE_FINAL, 0); }},
  };
  fs::create_directories(board("velmoro.slm"));
  for (const ReportError& c : cases) {
    fs::remove(board("velmoro.log"));
    int64_t start = clock_ms();
    int code = -1;
    try {
      c.call();
    } catch (const RunEnded& ended) {
      code = ended.code;
    }
    EXPECT_EQ(code, 1) << c.message;
    EXPECT_EQ(row(1), c.message);
    EXPECT_EQ(attr(1, 1), 12 | 0x80) << "light red, blinking";
    EXPECT_EQ(row(2), "");
    EXPECT_EQ(cursor_row(), 4);
    EXPECT_EQ(log_text(), std::string(c.message) + "\r\n");
    EXPECT_GE(clock_ms() - start, 4000) << "the fixed error exit pauses";
  }
}

TEST_F(UploadReportTest, ARunWithMailingReportsEachUpload) {
  settings().mail_reports = "Y";
  settings().mail_to_2 = "NONE";
  write_config();
  install_fake_tool(board("tools"), "slmail.exe");
  add_upload("GAME.ZIP", "data");
  EXPECT_EQ(run_velmoro({"C", uploads_dir(), "JOHN_DOE"}), 0);
  std::string report = read_file(board("velmoro.slm"));
  const std::string header =
      "\\yeJOHN DOE \\whuploaded the file \\yeGAME.ZIP (4 bytes)\\wh.\r\n\r\n"
      "\\lgResults were as follows:\r\n\r\n";
  EXPECT_EQ(report.substr(0, header.size()), header);
  ASSERT_GE(report.size(), PASSED.size());
  EXPECT_EQ(report.substr(report.size() - PASSED.size()), PASSED);
}

TEST_F(UploadReportTest, ARunWithoutMailingWritesNoReport) {
  add_upload("GAME.ZIP", "data");
  EXPECT_EQ(run_velmoro({"C", uploads_dir()}), 0);
  EXPECT_FALSE(host_exists(board("velmoro.slm")));
}

}  // namespace
