#include "common/work_dir_place.hpp"

#include "platform/file_ops.hpp"
#include "platform/path_identity.hpp"

WorkDirState work_dir_state(const std::string& work_dir) {
  if (!names_anything(work_dir)) return WorkDirState::ABSENT;
  int entries = is_plain_directory(work_dir) ? count_entries(work_dir) : -1;
  if (entries < 0) return WorkDirState::NOT_A_DIRECTORY;
  if (entries == 0) return WorkDirState::EMPTY;
  bool marked = is_plain_file(work_dir + "\\" + WORK_DIR_MARK);
  return marked ? WorkDirState::MARKED : WorkDirState::FOREIGN;
}

const BoardPlace* overlapped_place(const std::string& work_dir, const std::vector<BoardPlace>& places) {
  std::string work = resolved_host_path(work_dir);
  for (const BoardPlace& place : places) {
    if (place.dos_dir.empty()) continue;
    std::string dir = resolved_host_path(place.dos_dir);
    bool above = host_path_within(dir, work);
    bool inside = host_path_within(work, dir);
    if (above || (place.rule == PlaceRule::APART && inside)) return &place;
  }
  return nullptr;
}
