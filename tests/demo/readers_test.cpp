// The sample board's readers.
#include <gtest/gtest.h>

#include "demo/readers/readers.hpp"
#include "velmoro/report/upload_list_reading.hpp"
#include "velmoro/report/upload_list_records.hpp"

TEST(Readers, ColourCodesBecomeTerminalColoursOrVanish) {
  std::string report = "\\whFile was \\lrBAD\\no.\\xx";
  EXPECT_EQ(show_colour_codes(report, false), "File was BAD.\\xx");
  EXPECT_EQ(show_colour_codes(report, true),
            "\x1b[0;97mFile was \x1b[0;91mBAD\x1b[0m.\\xx\x1b[0m");
}

TEST(Readers, UploadListRecordsStopAtWhatTheFileHolds) {
  std::string bytes(UPLOAD_LIST_FIRST_RECORD + UPLOAD_LIST_RECORD_SIZE, '\0');
  bytes[0] = 2;  // announces two, holds one
  bytes.replace(upload_record_offset(0), 8, "GAME.ZIP");
  bytes[upload_record_offset(0) + DESCRIPTION_LENGTH_AT] = 4;
  bytes.replace(upload_record_offset(0) + DESCRIPTION_LENGTH_AT + 1, 4, "Fun!");
  std::vector<UploadListRecord> records = parse_upload_list(bytes);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].name, "GAME.ZIP");
  EXPECT_EQ(records[0].description, "Fun!");
  EXPECT_TRUE(parse_upload_list("x").empty());
}
