#pragma once
// Setting a user's access levels in the board's user list.
#include <string>
#include <vector>

#include "adapters/board/access_command.hpp"
#include "adapters/board/user_list.hpp"

namespace adapters {

struct AccessChange {
  std::string name;  // as the list writes it
  int old_bbs = 0;
  int new_bbs = 0;
  int old_files = 0;
  int new_files = 0;
};

// Sets the command's levels on every line of its user (a user listed twice keeps no
// access through the other line); the changes made, one a line, none for an unknown user.
std::vector<AccessChange> apply_access(UserList& list, const AccessCommand& command);
// "NAME: BBS access 20 -> 5, files access 30 -> 7", naming the levels the command sets.
std::string access_change_text(const AccessChange& change, const AccessCommand& command);

}  // namespace adapters
