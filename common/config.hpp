#pragma once
// The settings of velmoro.cfg: one field per line of the 36-line text file. velsetup
// creates and rewrites the file; velmoro reads it once at start-up.
#include <cstdint>
#include <string>

struct DosFile;

// Buffer widths of the text fields, terminator included: a value keeps width - 1 characters.
constexpr int PATH_WIDTH = 86;
constexpr int PARAMS_WIDTH = 80;
constexpr int LETTER_WIDTH = 2;
constexpr int ADDED_FILE_WIDTH = 14;
constexpr int RECIPIENT_WIDTH = 40;
// Line 10 is read with a 79-character buffer whose last character is dropped.
constexpr int PARAMS_LINE_TAKEN = 79;
constexpr int CONFIG_LINES = 36;

struct Config {
  std::string work_dir;        // line 1: temporary work directory of a run
  std::string arj_path;        // line 2: directory of ARJ (velmoro appends the program name)
  std::string lha_path;        // line 3: directory of LHA
  std::string pkzip_path;      // line 4: directory of PKZIP
  std::string pkunzip_path;    // line 4 again (velmoro): directory of PKUNZIP
  std::string pak_path;        // line 5: directory of PAK (also serves SDN files)
  std::string zoo_path;        // line 6: directory of ZOO
  std::string pkpak_path;      // line 7: directory of PKPAK
  std::string pkunpak_path;    // line 7 again (velmoro): directory of PKUNPAK
  std::string sqz_path;        // line 8: directory of SQZ
  std::string scanner_path;    // line 9: full name of the virus scanner, or NONE
  std::string scanner_params;  // line 10: the scanner's parameters (whole line), or NONE
  std::string giftest_path;    // line 11: directory of GIFTEST
  std::string recom_path;      // line 12: directory of RECOM
  std::string tdcheck_path;    // line 13: directory of TDCHECK
  std::string failed_dir;      // line 14: holding directory of failed uploads
  std::string conversion_letter;  // line 15: A-G target format, H no conversion
  std::string zip_auth_verify;    // line 16: Y adds authenticity verification to ZIPs
  std::string comment_mode;       // line 17: A strip, B replace, C leave comments alone
  int16_t date_test_count = 0;    // line 18: old members at which an archive fails; 0 off
  int32_t date_test_year = 0;     // line 19: year of the date test
  std::string added_file;         // line 20: advert file added to archives, or NONE
  std::string failed_action;      // line 21: A delete failed uploads, B move them
  std::string status_line;        // line 22: Y shows the status line
  std::string validate_path;      // line 23: directory of VALIDATE
  std::string slmail_path;        // line 24: directory of SLMAIL
  std::string uplist_path;        // line 25: directory of UPLIST.BBS
  std::string mail_reports;       // line 26: Y writes and mails the upload report
  std::string mail_to_1;          // line 27: first recipient, "_" between words
  std::string mail_to_2;          // line 28: second recipient or NONE
  std::string access_action;      // line 29: after a virus lower A files, B BBS, C both, D none
  int16_t files_access_level = 0;  // line 30
  int16_t bbs_access_level = 0;    // line 31
  std::string use_desc_sdi;        // line 32: Y takes DESC.SDI as the long description
  int16_t gif_min_width = 0;       // line 33
  int16_t gif_min_height = 0;      // line 34
  int16_t gif_min_colors = 0;      // line 35
  std::string accept_giflite;      // line 36: Y accepts GIFs with the GIFLITE marker
  // No line: the path of velcheck's adapter for today's formats, in PKUNZIP's directory.
  std::string seven_zip_path;
};

// The one settings record of the program.
extern Config config;

// The two programs read line 19 differently: velmoro as 16-bit unsigned decimal,
// velsetup as a 32-bit "%li" number.
enum ConfigReader { READ_FOR_VELMORO, READ_FOR_VELSETUP };

// The values velmoro starts from (they matter when the file ends early).
void set_velmoro_defaults(Config& settings);
// The values a new installation starts from.
void set_velsetup_defaults(Config& settings);
// Reads the file text into the record; fields the text does not reach keep their values.
void parse_config_text(const std::string& text, ConfigReader reader, Config& settings);
// The whole text of the open file, from its start.
std::string read_config_text(DosFile* file);
// Reads the open file from its start into the record.
void read_config(DosFile* file, ConfigReader reader, Config& settings);
// The 36 lines of the file, each ended by '\n'.
std::string format_config_text(const Config& settings);
// Writes the record from the file's start without shortening it; false on a write error.
bool write_config(DosFile* file, const Config& settings);
