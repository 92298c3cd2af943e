#include "common/config.hpp"

#include "common/config_tokens.hpp"
#include "platform/text_file.hpp"

Config config;

namespace {

// Lines 1 to 9 and 11 to 17, read as one word each.
void read_word(ConfigTokens& in, std::string& field, int width) { in.read_word(field, width); }

void read_head(ConfigTokens& in, Config& c) {
  read_word(in, c.work_dir, PATH_WIDTH);
  read_word(in, c.arj_path, PATH_WIDTH);
  read_word(in, c.lha_path, PATH_WIDTH);
  read_word(in, c.pkzip_path, PATH_WIDTH);
  c.pkunzip_path = c.pkzip_path;
  read_word(in, c.pak_path, PATH_WIDTH);
  read_word(in, c.zoo_path, PATH_WIDTH);
  read_word(in, c.pkpak_path, PATH_WIDTH);
  c.pkunpak_path = c.pkpak_path;
  read_word(in, c.sqz_path, PATH_WIDTH);
  read_word(in, c.scanner_path, PATH_WIDTH);
  in.read_line(c.scanner_params, PARAMS_LINE_TAKEN);
}

void read_middle(ConfigTokens& in, ConfigReader reader, Config& c) {
  read_word(in, c.giftest_path, PATH_WIDTH);
  read_word(in, c.recom_path, PATH_WIDTH);
  read_word(in, c.tdcheck_path, PATH_WIDTH);
  read_word(in, c.failed_dir, PATH_WIDTH);
  read_word(in, c.conversion_letter, LETTER_WIDTH);
  read_word(in, c.zip_auth_verify, LETTER_WIDTH);
  read_word(in, c.comment_mode, LETTER_WIDTH);
  in.read_int16(c.date_test_count);
  if (reader == READ_FOR_VELMORO) {
    in.read_year_unsigned16(c.date_test_year);
  } else {
    in.read_int32(c.date_test_year);
  }
}

void read_tail(ConfigTokens& in, Config& c) {
  read_word(in, c.added_file, ADDED_FILE_WIDTH);
  read_word(in, c.failed_action, LETTER_WIDTH);
  read_word(in, c.status_line, LETTER_WIDTH);
  read_word(in, c.validate_path, PATH_WIDTH);
  read_word(in, c.slmail_path, PATH_WIDTH);
  read_word(in, c.uplist_path, PATH_WIDTH);
  read_word(in, c.mail_reports, LETTER_WIDTH);
  read_word(in, c.mail_to_1, RECIPIENT_WIDTH);
  read_word(in, c.mail_to_2, RECIPIENT_WIDTH);
  read_word(in, c.access_action, LETTER_WIDTH);
  in.read_int16(c.files_access_level);
  in.read_int16(c.bbs_access_level);
  read_word(in, c.use_desc_sdi, LETTER_WIDTH);
  in.read_int16(c.gif_min_width);
  in.read_int16(c.gif_min_height);
  in.read_int16(c.gif_min_colors);
  read_word(in, c.accept_giflite, LETTER_WIDTH);
}

void set_common_defaults(Config& c) {
  c.arj_path = c.lha_path = c.pkzip_path = c.pkunzip_path = "C:\\UTIL\\";
  c.pak_path = c.zoo_path = c.pkpak_path = c.pkunpak_path = c.sqz_path = "C:\\UTIL\\";
  c.scanner_path = "C:\\UTIL\\SCAN.EXE";
  c.scanner_params = "NONE";
  c.giftest_path = c.recom_path = c.tdcheck_path = "C:\\UTIL\\";
  c.failed_dir = "C:\\KESTMOOR\\FAILED";
  c.conversion_letter = "C";
  c.zip_auth_verify = "N";
  c.comment_mode = "B";
  c.date_test_year = 1985;
  c.added_file = "NONE";
  c.failed_action = "A";
  c.status_line = "Y";
  c.mail_reports = "Y";
  c.mail_to_2 = "NONE";
  c.access_action = "C";
  c.use_desc_sdi = "Y";
  c.accept_giflite = "N";
}

std::string line(const std::string& value) { return value + "\n"; }
std::string line(long value) { return std::to_string(value) + "\n"; }

}  // namespace

void set_velmoro_defaults(Config& c) {
  c = Config{};
  set_common_defaults(c);
  c.work_dir = "C:\\012VLTMP";
  c.date_test_count = 10;
  c.validate_path = c.slmail_path = c.uplist_path = "C:\\UTIL\\";
  c.mail_to_1 = "Sysop";
}

void set_velsetup_defaults(Config& c) {
  c = Config{};
  set_common_defaults(c);
  c.work_dir = "C:\\012VLTMP\\";
  c.date_test_count = 5;
  c.validate_path = c.slmail_path = c.uplist_path = "C:\\BBS\\";
  c.mail_to_1 = "SYSOP";
  c.files_access_level = 1;
  c.bbs_access_level = 1;
  c.gif_min_width = 320;
  c.gif_min_height = 200;
  c.gif_min_colors = 256;
}

void parse_config_text(const std::string& text, ConfigReader reader, Config& settings) {
  ConfigTokens in(text);
  read_head(in, settings);
  read_middle(in, reader, settings);
  read_tail(in, settings);
}

std::string read_config_text(DosFile* file) {
  std::string text;
  char block[4096];
  file_seek(file, 0);
  for (size_t got; (got = file_read(file, block, sizeof block)) > 0;) text.append(block, got);
  return text;
}

void read_config(DosFile* file, ConfigReader reader, Config& settings) {
  parse_config_text(read_config_text(file), reader, settings);
}

std::string format_config_text(const Config& c) {
  std::string text;
  for (const std::string* field :
       {&c.work_dir, &c.arj_path, &c.lha_path, &c.pkzip_path, &c.pak_path, &c.zoo_path,
        &c.pkpak_path, &c.sqz_path, &c.scanner_path, &c.scanner_params, &c.giftest_path,
        &c.recom_path, &c.tdcheck_path, &c.failed_dir, &c.conversion_letter,
        &c.zip_auth_verify, &c.comment_mode}) {
    text += line(*field);
  }
  text += line(c.date_test_count) + line(static_cast<long>(c.date_test_year));
  for (const std::string* field :
       {&c.added_file, &c.failed_action, &c.status_line, &c.validate_path, &c.slmail_path,
        &c.uplist_path, &c.mail_reports, &c.mail_to_1, &c.mail_to_2, &c.access_action}) {
    text += line(*field);
  }
  text += line(c.files_access_level) + line(c.bbs_access_level) + line(c.use_desc_sdi);
  text += line(c.gif_min_width) + line(c.gif_min_height) + line(c.gif_min_colors);
  text += line(c.accept_giflite);
  return text;
}

bool write_config(DosFile* file, const Config& settings) {
  if (!file_seek(file, 0)) return false;
  return file_write(file, format_config_text(settings)) && file_flush(file);
}
