#include "tests/support/velcheck_board.hpp"

#include <filesystem>

#include "tests/support/adapters_archives.hpp"
#include "tests/support/board_setup.hpp"
#include "tests/support/clamav_support.hpp"

namespace fs = std::filesystem;

void make_velcheck_board(const TempDir& dir, const AdapterCopy& tools, const std::string& failed_action, bool mail) {
  Config c;
  set_velsetup_defaults(c);
  std::string tool_dir = tools.path("");
  point_tools_at(c, tool_dir);
  c.work_dir = dir.at("WORK");
  c.failed_dir = dir.at("FAILED");
  c.uplist_path = dir.path() + "/";
  c.scanner_path = tools.path("scan.exe");
  c.scanner_params = "NONE";
  c.conversion_letter = "C";
  c.comment_mode = "C";
  c.date_test_count = 0;
  c.mail_reports = mail ? "Y" : "N";
  c.mail_to_1 = "SYSOP";
  c.mail_to_2 = "NONE";
  c.use_desc_sdi = "N";
  c.added_file = "NONE";
  c.access_action = "D";
  c.failed_action = failed_action;
  write_board_settings(dir.at("board"), c);
  write_file(dir.at("board/compress.dat"), "END\r\n");
  fs::create_directories(dir.at("FAILED"));
  fs::create_directories(dir.at("UP"));
}

std::unique_ptr<AdapterCopy> velcheck_tools(const std::string& db_dir, const std::string& empty_dir,
                                            const std::string& mail_dir) {
  return std::make_unique<AdapterCopy>("clamd_socket =\nclamav_database = " + empty_dir + "\nsignature_dirs = " +
                                       db_dir + "\nmail_dir = " + mail_dir + "\n");
}

std::string velcheck_upload_list(const std::vector<std::string>& names) {
  std::string bytes(3 + 176 * names.size(), '\0');
  bytes[0] = static_cast<char>(names.size());
  for (size_t i = 0; i < names.size(); ++i) bytes.replace(3 + 176 * i, names[i].size(), names[i]);
  return bytes;
}

std::string velcheck_sound_zip() {
  return zip_bytes({{"README.TXT", "read me\r\n"}, {"GAME.EXE", "MZ game code"}});
}

std::unique_ptr<AdapterCopy> set_up_velcheck_board(const TempDir& dir, const std::string& failed_action, bool mail) {
  write_eicar_database(dir.at("DB"));
  std::filesystem::create_directories(dir.at("EMPTY"));
  std::unique_ptr<AdapterCopy> tools = velcheck_tools(dir.at("DB"), dir.at("EMPTY"), dir.at("MAIL"));
  make_velcheck_board(dir, *tools, failed_action, mail);
  return tools;
}

ProgramRun run_velcheck(const TempDir& dir, const std::vector<std::string>& args) {
  return run_program(VELCHECK_PATH, args, dir.at("board"));
}
