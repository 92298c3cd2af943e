#pragma once
// What a tool unpacked, held against the members the archive's headers list: a tool may
// pass an archive while leaving members out (lhasa stops quietly at a header it cannot
// read), and unzip makes an empty file for a directory entry that lacks its '/'.
#include <vector>

#include "adapters/archive/header_reader.hpp"
#include "adapters/archive/private_tree.hpp"

namespace adapters {

// Drops the empty files made for directory members, then checks that every regular
// member arrived under its flat name (case aside) with its declared size (or the other
// size its header reader found); false (with a message) when one did not.
bool settle_arrivals(const MemberList& expected, std::vector<TreeEntry>& entries);
// Whether the last settle_arrivals failed only because the tool stopped early: every
// member it wrote arrived whole, and the missing ones left no file of their names.
bool arrivals_stopped_short();

}  // namespace adapters
