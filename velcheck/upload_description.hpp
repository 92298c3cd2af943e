#pragma once
// The upload's own description and member count, taken from its unpacked members for the
// JSON answer.
#include <string>

// Reads FILE_ID.DIZ (or else DESC.SDI) at the top of the work directory, any case, and
// counts the members below it; kept until taken.
void look_at_members(const std::string& work_dir);
// What look_at_members found: the description cleaned, and the member count (-1 when the
// members were never looked at).
std::string taken_description();
int taken_member_count();
// A description as a reader without the board sees it: colour codes (ANSI sequences,
// @X attributes, |NN pipe codes, the backslash codes of reports) and control characters
// removed, CP437 read as UTF-8, at most 20 lines without trailing blanks.
std::string clean_description(const std::string& raw);
