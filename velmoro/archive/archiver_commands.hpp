#pragma once
// The archivers' command lines for testing an upload where it lies and for unpacking it
// into the work directory, one table row per program run.
#include <cstdint>
#include <span>
#include <string>


// How a command is run: as it stands, with the work directory current, or in the SQZ bracket.
enum CommandPlace { RUN_AS_IS, RUN_IN_WORK_DIR, RUN_IN_SQZ_BRACKET };

// Argument words that stand for the upload's path, the work directory, and the work
// directory with a backslash appended.
constexpr const char* ARG_UPLOAD_PATH = "<upload>";
constexpr const char* ARG_WORK_DIR = "<work>";
constexpr const char* ARG_WORK_DIR_SLASH = "<work>\\";
constexpr int MAX_COMMAND_ARGS = 4;

// The program run is the kind's tester in the table of archive kinds.
struct ArchiverCommand {
  int16_t kind;                         // the ArchiveKind the command handles
  CommandPlace place;
  const char* args[MAX_COMMAND_ARGS];  // after the program path; unused slots nullptr
};

// The archivers' own tests of an upload in place.
std::span<const ArchiverCommand> integrity_test_commands();
// Unpacking into the work directory (a disk image is only checked).
std::span<const ArchiverCommand> extraction_commands();
// Runs the kind's commands in table order and stops at the first non-zero status, which is
// the result; 0 when all pass or none is listed. A program that cannot start ends the run.
int run_archiver_commands(std::span<const ArchiverCommand> commands, int16_t kind,
                          const std::string& upload_path);
