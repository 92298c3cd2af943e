#include "common/work_dir_place.hpp"

#include "platform/dos_path.hpp"
#include "platform/file_ops.hpp"
#include "platform/path_identity.hpp"

namespace {

constexpr const char* MARK_SUFFIX = ".velmoro-work";
constexpr size_t MARK_LIMIT = 64;

// The directory the DOS path names, without a final separator.
std::string without_final_separator(std::string path) {
  while (path.size() > 1 && (path.back() == '\\' || path.back() == '/')) path.pop_back();
  return path;
}

bool mark_names(const std::string& work_dir) {
  std::string recorded;
  if (!read_small_file(work_dir_mark_path(work_dir), MARK_LIMIT, recorded)) return false;
  std::string identity = entry_identity(without_final_separator(work_dir));
  return !identity.empty() && recorded == identity + "\n";
}

}  // namespace

std::string work_dir_mark_path(const std::string& work_dir) {
  std::string dir = without_final_separator(work_dir);
  return dos_directory_part(dir) + "." + dos_name_part(dir) + MARK_SUFFIX;
}

bool mark_work_dir(const std::string& work_dir) {
  std::string identity = entry_identity(without_final_separator(work_dir));
  return !identity.empty() && write_new_file(work_dir_mark_path(work_dir), identity + "\n");
}

void unmark_work_dir(const std::string& work_dir) { delete_file(work_dir_mark_path(work_dir)); }

WorkDirState work_dir_state(const std::string& work_dir) {
  if (!names_anything(work_dir)) return WorkDirState::ABSENT;
  int entries = is_plain_directory(work_dir) ? count_entries(work_dir) : -1;
  if (entries < 0) return WorkDirState::NOT_A_DIRECTORY;
  if (mark_names(work_dir)) return WorkDirState::MARKED;
  return entries == 0 ? WorkDirState::EMPTY : WorkDirState::FOREIGN;
}

const BoardPlace* overlapped_place(const std::string& work_dir, const std::vector<BoardPlace>& places) {
  ResolvedPaths resolved;
  std::string work = resolved_host_path(work_dir, resolved);
  for (const BoardPlace& place : places) {
    if (place.dos_dir.empty()) continue;
    std::string dir = resolved_host_path(place.dos_dir, resolved);
    bool above = host_path_within(dir, work);
    bool inside = host_path_within(work, dir);
    if (above || (place.rule == PlaceRule::APART && inside)) return &place;
  }
  return nullptr;
}
