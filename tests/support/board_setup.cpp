#include "tests/support/board_setup.hpp"

#include "tests/support/test_support.hpp"

void point_archivers_at(Config& c, const std::string& dir) {
  for (std::string* path : {&c.arj_path, &c.lha_path, &c.pkzip_path, &c.pak_path, &c.zoo_path, &c.pkpak_path,
                            &c.sqz_path, &c.recom_path, &c.tdcheck_path}) {
    *path = dir;
  }
}

void point_tools_at(Config& c, const std::string& dir) {
  point_archivers_at(c, dir);
  for (std::string* path : {&c.giftest_path, &c.validate_path, &c.slmail_path}) *path = dir;
}

Config board_settings(const std::string& dir) {
  Config c;
  set_velsetup_defaults(c);
  c.work_dir = dir + "/WORK";
  c.failed_dir = dir + "/FAILED";
  return c;
}

Config tested_only_settings(const std::string& dir) {
  Config c = board_settings(dir);
  c.scanner_path = "NONE";
  c.conversion_letter = "H";
  c.date_test_count = 0;
  c.mail_reports = "N";
  c.use_desc_sdi = "N";
  c.comment_mode = "C";
  return c;
}

void write_board_config(const std::string& dir, const Config& c) {
  std::string dos;
  for (char ch : format_config_text(c)) dos += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
  write_file(dir + "/velmoro.cfg", dos);
}

void write_board_settings(const std::string& dir, const Config& c) {
  write_board_config(dir, c);
  for (const char* list : {"/reject.dat", "/compress.dat", "/remove.dat"}) write_file(dir + list, "END\r\n");
}
