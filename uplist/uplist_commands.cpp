#include "uplist/uplist_commands.hpp"

#include "platform/control_escape.hpp"
#include "platform/file_ops.hpp"
#include "velmoro/report/upload_list_reading.hpp"
#include "velmoro/report/upload_list_records.hpp"

namespace {

// The most records the 16-bit count can announce, and a little more.
constexpr size_t LIST_READ_LIMIT = UPLOAD_LIST_FIRST_RECORD + UPLOAD_LIST_RECORD_SIZE * 65536;
constexpr size_t NAME_COLUMN = 12;

std::string list_path(const std::string& dir) {
  return dir + (dir.back() == '/' || dir.back() == '\\' ? "" : "/") + UPLIST_FILE_NAME;
}

UplistExit create_list(const std::string& dir, std::string& err) {
  std::string path = list_path(dir);
  if (!is_plain_directory(dir)) {
    err += "velmoro-uplist: " + escape_controls(dir) + " is not a directory\n";
    return UPLIST_FAILED;
  }
  if (names_anything(path) || path_exists(path)) {
    err += "velmoro-uplist: " + escape_controls(path) + " exists already; it was left as it was\n";
    return UPLIST_FAILED;
  }
  if (!create_file_exclusively(path, empty_upload_list())) {
    err += "velmoro-uplist: cannot create " + escape_controls(path) + "\n";
    return UPLIST_FAILED;
  }
  return UPLIST_DONE;
}

std::string record_line(const UploadListRecord& record) {
  std::string name = escape_controls(record.name);
  if (name.size() < NAME_COLUMN) name.resize(NAME_COLUMN, ' ');
  return name + "  " + escape_controls(record.description) + "\n";
}

UplistExit list_records(const std::string& dir, std::string& out, std::string& err) {
  std::string path = list_path(dir);
  std::string bytes;
  if (!read_small_file(path, LIST_READ_LIMIT, bytes)) {
    err += "velmoro-uplist: cannot read " + escape_controls(path) + " (missing, not a plain file, or too large)\n";
    return UPLIST_FAILED;
  }
  if (bytes.size() < static_cast<size_t>(UPLOAD_LIST_FIRST_RECORD)) {
    err += "velmoro-uplist: " + escape_controls(path) + " is too short for an upload list\n";
    return UPLIST_FAILED;
  }
  std::vector<UploadListRecord> records = parse_upload_list(bytes);
  for (const UploadListRecord& record : records) out += record_line(record);
  size_t announced = static_cast<unsigned char>(bytes[0]) | static_cast<unsigned char>(bytes[1]) << 8;
  if (announced > records.size()) {
    err += "velmoro-uplist: " + escape_controls(path) + " announces " + std::to_string(announced) +
           " records but holds " + std::to_string(records.size()) + " whole\n";
  }
  return UPLIST_DONE;
}

}  // namespace

UplistExit run_uplist(const std::vector<std::string>& args, std::string& out, std::string& err) {
  if (args.size() != 2 || args[1].empty()) return UPLIST_USAGE;
  if (args[0] == "create") return create_list(args[1], err);
  if (args[0] == "list") return list_records(args[1], out, err);
  return UPLIST_USAGE;
}
