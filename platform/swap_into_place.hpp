#pragma once
// Putting a complete new file in place of an old one in one step, without the cost of a
// rename over it: on ext4 such a rename first starts writing the new file's data out (its
// guard for programs that never sync), which for a large file takes about as long as
// copying a third of it. An exchange of the two names is as atomic, and is not guarded.
#include <string>

// Exchanges the names of the complete file at temporary and of target, then removes the
// old file (now under the temporary name). Where the system exchanges no names, or target
// does not exist, the temporary is renamed over target. Either way target names the old
// file or the new one, whole, at every moment; a program killed between the two steps
// leaves the old file under the temporary name. False (the temporary left as it was)
// when neither step could be made.
bool swap_into_place(const std::string& temporary, const std::string& target);
