#pragma once
// The stages of the upload report, in the order their messages appear.
#include <cstdint>

enum ReportStage : int16_t {
  STAGE_REJECT_LIST = 0,
  STAGE_IDENTIFY = 1,
  STAGE_GIF = 2,
  STAGE_INTEGRITY = 3,
  STAGE_EXTRACT = 4,
  STAGE_DATE_TEST = 5,
  STAGE_VIRUS_SCAN = 6,
  STAGE_DESCRIPTION = 7,
  STAGE_REMOVE_LIST = 8,
  STAGE_ADD_FILE = 9,
  STAGE_CONVERSION = 10,
  STAGE_COMMENT = 11,
  STAGE_COMPRESS_LIST = 12,
  STAGE_FINAL = 13,
};

// Codes of STAGE_REJECT_LIST: REJECT.DAT named the file (1), or its name could not be used.
constexpr int NAME_IN_REJECT_LIST = 1;
constexpr int NAME_NOT_DOS = 2;       // not an 8.3 name of the DOS character set
constexpr int NAME_NOT_DISTINCT = 3;  // DOS could not tell it from another upload's name
