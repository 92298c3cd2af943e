#pragma once
// The status screen's table of uploads: one line an upload, its cells at fixed columns.
// The stages say what happened; this unit alone knows where and in which modes it is drawn.
#include <string>

enum class TableMark {
  NOT_PROCESSED,       // SKIPPED in the final column
  INTEGRITY_OK,
  INTEGRITY_FAILED,    // and FAILED in the final column
  LEFT_UNTOUCHED,      // scan and conversion SKIPPED, final OK
  SCAN_OK,
  SCAN_FAILED,         // and FAILED in the final column
  SCAN_SKIPPED,
  CONVERSION_OK,       // and final OK
  CONVERSION_FAILED,   // and FAILED in the final column
  CONVERSION_SKIPPED,  // and final OK
  COMPRESSED,          // packed per COMPRESS.DAT, final OK
  COMPRESSION_FAILED,  // and FAILED in the final column
  REFUSED,             // a check's own message, FAILED in the final column
};

// Starts the upload's line: a full table is cleared and drawn anew first; the name is
// written in screen mode.
void start_table_line(const std::string& file_name);
// Draws the mark's cells on the current line; a mark that closes the line moves to the next
// one. message is the text of REFUSED.
void mark_table(TableMark mark, const std::string& message = "");
// Blanks the cells after the upload's name, which a tool may have written over, and puts the
// cursor after the name.
void blank_after_name();
