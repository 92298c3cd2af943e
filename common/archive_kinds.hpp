#pragma once
// The archive kinds the programs know, one row each: what an upload of the kind is called,
// how it is recognised, which DOS programs test, unpack and write it, and which conversion
// letter picks it as the target. The other tables of kinds are keyed by these rows.
#include <cstdint>
#include <span>
#include <string>

#include "common/config.hpp"

enum ArchiveKind : int16_t {
  KIND_ARJ = 1,
  KIND_LZH = 2,
  KIND_PAK = 3,
  KIND_ZOO = 4,
  KIND_ARC = 5,
  KIND_ZIP = 6,
  KIND_GIF = 7,
  KIND_SDN = 8,
  KIND_TD0 = 9,
  KIND_UNKNOWN = 10,
  KIND_SQZ = 11,
  // Today's formats, which velcheck alone takes.
  KIND_7Z = 12,
  KIND_RAR = 13,
  KIND_TAR = 14,
  KIND_TGZ = 15,
  KIND_TBZ = 16,
  KIND_TXZ = 17,
  KIND_GZ = 18,
  KIND_BZ2 = 19,
  KIND_XZ = 20,
  KIND_NO_FILES = 52,
};

// Which programs take the kind: velmoro (and so velcheck through it), or velcheck alone,
// whose one adapter tests and unpacks it; velmoro's identification and tool paths skip
// such a row, which has no line of velmoro.cfg, no packer and no conversion letter.
enum KindReach { REACH_VELMORO, REACH_VELCHECK_ONLY };

// A DOS program: the configuration field holding its directory, later its full path,
// and its file name as the board knows it.
struct DosProgram {
  std::string Config::* directory;  // nullptr: no such program
  const char* name;                 // upper case, as it is reported when it cannot start
};

struct ArchiveKindRow {
  int16_t kind;
  const char* label;            // for messages and diagnostics: "ZIP"
  KindReach reach;
  const char* extension;        // lower case with its dot, matched anywhere in the path
  // The tool whose directory "none" makes the kind unhandled; nullptr: always handled.
  std::string Config::* required_tool;
  DosProgram tester;            // tests the upload in place and unpacks it
  DosProgram packer;            // writes an archive of the kind; nullptr directory: none
  char conversion_letter;       // lower case letter choosing the kind as target; 0: none
  const char* target_extension; // of the archive the packer writes, upper case with its dot
  bool ends_after_test;         // nothing is unpacked, so nothing is scanned or converted
};

// Conversion letter meaning "convert to nothing".
constexpr char NO_CONVERSION_LETTER = 'h';

// Every row, in the order identification tries their extensions.
std::span<const ArchiveKindRow> archive_kinds();
// The kind's row, or nullptr for KIND_UNKNOWN, KIND_NO_FILES and anything else unlisted.
const ArchiveKindRow* find_archive_kind(int16_t kind);
// The row whose conversion letter this is (lower case, as velmoro keeps it), or nullptr.
const ArchiveKindRow* find_conversion_target(char letter);
// The conversion letters in alphabetical order, upper case, with the letter for none last.
const char* conversion_letter_choices();
