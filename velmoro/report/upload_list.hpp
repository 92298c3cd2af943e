#pragma once
// The board's upload list UPLIST.BBS.
#include "velmoro/report/long_description.hpp"
#include "velmoro/report/upload_list_rename.hpp"
