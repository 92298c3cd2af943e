#pragma once
// Rewriting a file so that it is always whole: old content or new, never half of each,
// and never empty on the way.
#include <functional>
#include <string>

// Asked just before the rename; true calls the rewrite off and leaves the old file.
using ReplaceCalledOff = std::function<bool()>;

// Writes the bytes to a fresh file beside the file (beside the file a link points to,
// so the link stays), gives it the old file's mode, syncs it and renames it over the old
// one (or into place when there is none). On any failure, or when called_off says so
// before the rename, the old file stays as it was and nothing is left beside it. A link
// that points nowhere is not replaced. False with a reason.
bool replace_file(const std::string& host_path, const std::string& bytes, std::string& problem,
                  const ReplaceCalledOff& called_off = {});

// True when replace_file could make its fresh file beside the file now: tried, then removed.
bool can_replace_file(const std::string& host_path);
