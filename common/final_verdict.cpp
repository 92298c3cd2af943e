#include "common/final_verdict.hpp"

namespace {

struct VerdictWord {
  FinalVerdict verdict;
  const char* word;
};

const VerdictWord VERDICT_WORDS[] = {
    {FinalVerdict::PASSED, "OK"},     {FinalVerdict::KEPT, "KEPT"},
    {FinalVerdict::MOVED, "MOVED"},   {FinalVerdict::DELETED, "DELETED"},
    {FinalVerdict::SKIPPED, "SKIPPED"},
};

}  // namespace

std::string_view final_verdict_word(FinalVerdict verdict) {
  for (const VerdictWord& row : VERDICT_WORDS) {
    if (row.verdict == verdict) return row.word;
  }
  return "";
}
