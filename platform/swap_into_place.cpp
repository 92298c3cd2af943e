#include "platform/swap_into_place.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

bool swap_into_place(const std::string& temporary, const std::string& target) {
  if (renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0) {
    unlink(temporary.c_str());  // should it fail, the old file stays, named as our own temporary
    return true;
  }
  return rename(temporary.c_str(), target.c_str()) == 0;
}
