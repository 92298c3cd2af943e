#include "velmoro/report/archiver_messages.hpp"

#include <span>

#include "common/archive_kinds.hpp"
#include "common/check_status.hpp"
#include "velmoro/state/run_state.hpp"
#include "velmoro/report/message_rows.hpp"

namespace {

const char* const CRC_ERROR = R"(\lrCRC or other unknown error occurred.\no)";

// ZOO, ARC and TDCHECK say nothing more than that something went wrong.
const MessageRow CRC_ROWS[] = {
    {LOWEST_CODE, -1, CRC_ERROR},
    {1, HIGHEST_CODE, CRC_ERROR},
};

const MessageRow ARJ_ROWS[] = {
    {1, 1, R"(\lrARJ reported an error (File not found or other).\no)"},
    {2, 2, R"(\lrARJ terminated with a fatal error.\no)"},
    {3, 3, R"(\lrFile had a CRC or header error.\no)"},
    {4, 4, R"(\lrARJ-SECURITY error or attempted to change an ARJ-SECURED file.\no)"},
    {5, 5, R"(\lrNot enough disk space to extract file or a write error occurred.\no)"},
    {6, 6, R"(\lrCould not open file.\no)"},
    {7, 7, R"(\lrBad or illegal parameters passed to ARJ.\no)"},
    {8, 8, R"(\lrARJ ran out of memory!\no)"},
};

const MessageRow LHA_ROWS[] = {
    {1, 1, R"(\lrCRC error occurred, disk space ran out, or files already existed.\no)"},
    {2, 2, R"(\lrLHA terminated with a fatal error.\no)"},
    {3, 3, R"(\lrFailed to write temporary files into the archive.\no)"},
};

const MessageRow PAK_ROWS[] = {
    {1, 1, R"(\lrFile had a CRC error or the file was not found.\no)"},
    {2, 2, R"(\lrPAK ran out of memory!\no)"},
    {7, 7, R"(\lrA disk error occurred.\no)"},
};

const MessageRow PKUNZIP_ROWS[] = {
    {1, 1, R"(\lrFile had a CRC or other error.\no)"},
    {2, 3, R"(\lrThere was an error in the ZIP archive.\no)"},
    {4, 8, R"(\lrPKUNZIP ran out of memory!\no)"},
    {9, 9, R"(\lrFile was not found.\no)"},
    {10, 10, R"(\lrBad or illegal parameters passed to PKUNZIP.\no)"},
    {11, 11, R"(\lrNo files to extract, view, etc.\no)"},
    {50, 50, R"(\lrNot enough disk space to extract archive.\no)"},
    {51, 51, R"(\lrUnexpected EOF in ZIP file.\no)"},
    {255, 255, R"(\lrUser pressed Control-C or Control-Break.\no)"},
};

const MessageRow PKZIP_ROWS[] = {
    {1, 1, R"(\lrBad file name passed to PKZIP.\no)"},
    {2, 3, R"(\lrThere was an error in the ZIP archive.\no)"},
    {4, 11, R"(\lrPKZIP ran out of memory!\no)"},
    {12, 12, R"(\lrNo files found to compress.\no)"},
    {13, 13, R"(\lrThe ZIP file passed to PKZIP was not found.\no)"},
    {14, 14, R"(\lrNot enough disk space to compress files.\no)"},
    {15, 15, R"(\lrThe ZIP file is read-only and could not be changed.\no)"},
    {16, 16, R"(\lrBad or illegal parameters passed to PKZIP.\no)"},
    {17, 17, R"(\lrToo many files in the directory.\no)"},
    {18, 18, R"(\lrCould not open file.\no)"},
    {255, 255, R"(\lrUser pressed Control-C or Control-Break.\no)"},
};

const MessageRow SQZ_ROWS[] = {
    {1, 1, R"(\lrSQZ ran out of memory!.\no)"},
    {2, 2, R"(\lrError writing to archive file.\no)"},
    {3, 3, R"(\lrError writing to temporary archive file.\no)"},
    {4, 4, R"(\lrError writing to extracted file.\no)"},
    {5, 5, R"(\lrError reading from archive file.\no)"},
    {6, 6, R"(\lrError reading from file to archive.\no)"},
    {7, 7, R"(\lrError opening archive file.\no)"},
    {8, 8, R"(\lrError opening file to archive.\no)"},
    {9, 9, R"(\lrError opening SFX/SFXJR.EXE.\no)"},
    {10, 10, R"(\lrError opening temporary archive file.\no)"},
    {11, 11, R"(\lrError creating archive file.\no)"},
    {12, 12, R"(\lrError creating temporary archive file.\no)"},
    {13, 13, R"(\lrError creating file to extract.\no)"},
    {14, 14, R"(\lrError creating archive file EXE.\no)"},
    {15, 15, R"(\lrError closing archive file.\no)"},
    {16, 16, R"(\lrError closing temporary archive file.\no)"},
    {17, 17, R"(\lrError closing file to archive.\no)"},
    {18, 18, R"(\lrError closing extracted file.\no)"},
    {19, 20, R"(\lrArchive corrupted.\no)"},
    {30, 30, R"(\lrArchive corrupted.\no)"},
    {21, 21, R"(\lrToo many extensions to copy.\no)"},
    {22, 22, R"(\lrUnknown switch given.\no)"},
    {23, 23, R"(\lrIllegal combination of switches.\no)"},
    {24, 24, R"(\lrUser Control-C break.\no)"},
    {25, 25, R"(\lrUnknown type of archive file.\no)"},
    {26, 26, R"(\lrCommands not allowed on SFX.\no)"},
    {27, 27, R"(\lrArchive file not for MS-DOS.\no)"},
    {28, 28, R"(\lrCRC errors in archive.\no)"},
    {29, 29, R"(\lrSQZ.EXE has been tampered with!\no)"},
};

// 7Z tells a damaged archive from one it would not unpack safely only in its reason line.
const MessageRow SEVEN_ZIP_ROWS[] = {
    {1, 1, R"(\lr7Z reported an error.\no)"},
    {2, 2, R"(\lrThe archive is damaged or holds what cannot be unpacked safely.\no)"},
    {7, 7, R"(\lrBad or illegal parameters passed to 7Z.\no)"},
    {8, 8, R"(\lr7Z ran out of memory!\no)"},
};

// One archiver family: the line for a clean exit and the lines for the others.
struct ArchiverFamily {
  int16_t kind;
  const char* success;
  std::span<const MessageRow> failures;
};

// The archiver could not judge the archive on this system; the upload is held back.
const char* const NOT_TESTED = R"(\lrThe archive could not be tested on this system; the file was not passed.\no)";

const char* const DECOMPRESSED = R"(\whFile was decompressed successfully/integrity was okay.\no)";

// GIF pictures, unknown kinds and the empty run have no archiver and get no line.
const ArchiverFamily TEST_FAMILIES[] = {
    {KIND_ARJ, DECOMPRESSED, ARJ_ROWS},
    {KIND_LZH, DECOMPRESSED, LHA_ROWS},
    {KIND_PAK, DECOMPRESSED, PAK_ROWS},
    {KIND_SDN, DECOMPRESSED, PAK_ROWS},
    {KIND_ZOO, DECOMPRESSED, CRC_ROWS},
    {KIND_ARC, DECOMPRESSED, CRC_ROWS},
    {KIND_ZIP, DECOMPRESSED, PKUNZIP_ROWS},
    {KIND_TD0, R"(\whFile passed integrity test successfully.\no)", CRC_ROWS},
    {KIND_SQZ, DECOMPRESSED, SQZ_ROWS},
    {KIND_7Z, DECOMPRESSED, SEVEN_ZIP_ROWS},
    {KIND_RAR, DECOMPRESSED, SEVEN_ZIP_ROWS},
    {KIND_TAR, DECOMPRESSED, SEVEN_ZIP_ROWS},
    {KIND_TGZ, DECOMPRESSED, SEVEN_ZIP_ROWS},
    {KIND_TBZ, DECOMPRESSED, SEVEN_ZIP_ROWS},
    {KIND_TXZ, DECOMPRESSED, SEVEN_ZIP_ROWS},
    {KIND_GZ, DECOMPRESSED, SEVEN_ZIP_ROWS},
    {KIND_BZ2, DECOMPRESSED, SEVEN_ZIP_ROWS},
    {KIND_XZ, DECOMPRESSED, SEVEN_ZIP_ROWS},
};

const ArchiverFamily CONVERSION_FAMILIES[] = {
    {KIND_ARJ, R"(\whFile was converted successfully to ARJ format.\no)", ARJ_ROWS},
    {KIND_LZH, R"(\whFile was converted successfully to LZH format.\no)", LHA_ROWS},
    {KIND_PAK, R"(\whFile was converted successfully to PAK format.\no)", PAK_ROWS},
    {KIND_ZOO, R"(\whFile was converted successfully to ZOO format.\no)", CRC_ROWS},
    {KIND_ARC, R"(\whFile was converted successfully to ARC format.\no)", CRC_ROWS},
    {KIND_ZIP, R"(\whFile was converted successfully to ZIP format.\no)", PKZIP_ROWS},
    {KIND_SQZ, R"(\whFile was converted successfully to SQZ format.\no)", SQZ_ROWS},
};

std::string family_messages(std::span<const ArchiverFamily> families, int16_t kind, int code) {
  for (const ArchiverFamily& family : families) {
    if (family.kind != kind) continue;
    return code == 0 ? message(family.success) : matching_messages(family.failures, code);
  }
  return "";
}

}  // namespace

std::string archive_test_messages(int code) {
  // Said alike for every archiver: no DOS archiver gives this code.
  if (code == CHECK_NOT_MADE) return message(NOT_TESTED);
  return family_messages(TEST_FAMILIES, run_state.archive_kind, code);
}

std::string conversion_messages(int code) {
  // A target name that was already taken outweighs whatever status came with it.
  if (run_state.target_exists == TARGET_EXISTS) {
    return message(R"(\whFile being converted already exists in converted form.\no)");
  }
  if (code == NO_ARCHIVE_WRITTEN) {
    return message(R"(\lrThe packer reported success but wrote no archive.\no)");
  }
  return family_messages(CONVERSION_FAMILIES, run_state.conversion_target, code);
}
