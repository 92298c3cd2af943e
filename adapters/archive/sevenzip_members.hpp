#pragma once
// The members of a 7z or RAR archive as 7-Zip's technical listing gives them
// (7z l -slt -sccUTF-8): the archive's type, each entry's name, size, what it would become
// (a file, a directory, a link with its target, a hard link, a device) and whether it is
// encrypted. 7-Zip starts faster than lsar and reads these formats' headers itself.
#include <string_view>

#include "adapters/archive/lsar_members.hpp"

namespace adapters {

// Reads the listing into archive: format is 7-Zip's type ("7z", "Rar", "Rar5"), faulted
// is set when 7-Zip reports errors in the archive's block, names are the UTF-8 it prints.
// Keeps at most max_entries + 1 members. False with the reason in error when the text is
// not such a listing, or when its lines could have been forged by a name holding a line
// break: every entry must carry the same keys in the same order, none twice.
bool read_sevenzip_members(std::string_view text, long long max_entries, ListedArchive& archive, std::string& error);

}  // namespace adapters
