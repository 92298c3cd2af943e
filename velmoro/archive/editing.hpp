#pragma once
// Changing an archive's members and comment.
#include "velmoro/archive/advert_file.hpp"
#include "velmoro/archive/comments.hpp"
#include "velmoro/archive/remove_list.hpp"
