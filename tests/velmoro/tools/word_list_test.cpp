// Reading the operator's word lists: entries upper-cased, END in any case or the end of the
// file ends the list, over-long entries skipped whole.
#include <gtest/gtest.h>

#include "tests/support/test_support.hpp"
#include "velmoro/tools/word_list.hpp"

namespace {

std::vector<std::string> read_all(const std::string& text, size_t max_length) {
  TempDir dir;
  write_file(dir.at("list.dat"), text);
  WordList list;
  EXPECT_TRUE(open_word_list(list, dir.at("LIST.DAT"), max_length));
  std::vector<std::string> entries;
  for (std::string entry; next_word(list, entry);) entries.push_back(entry);
  close_word_list(list);
  return entries;
}

using Strings = std::vector<std::string>;

}  // namespace

TEST(WordListTest, EntriesUntilEndOrTheEndOfTheFile) {
  const std::pair<const char*, Strings> cases[] = {
      {"one\r\ntwo\r\nEND\r\nthree\r\n", {"ONE", "TWO"}},
      {"one End two", {"ONE"}},
      {"one\tTWO\r\n\r\n  three", {"ONE", "TWO", "THREE"}},
      {"ENDING end", {"ENDING"}},
      {"one\x1Atwo", {"ONE"}},
      {"", {}},
      {"\r\n  \r\n", {}},
      {"1234567890123 12345678901234 after", {"1234567890123", "AFTER"}},
  };
  for (const auto& [text, entries] : cases) EXPECT_EQ(read_all(text, 13), entries) << text;
}

TEST(WordListTest, MatchingIsBySubstring) {
  EXPECT_TRUE(word_matches("READ", "README.DOC"));
  EXPECT_TRUE(word_matches(".DOC", "README.DOC"));
  EXPECT_FALSE(word_matches("README.DOCX", "README.DOC"));
  EXPECT_FALSE(word_matches("*.DOC", "README.DOC")) << "no wildcards";
  EXPECT_FALSE(word_matches("", "README.DOC"));
}

TEST(WordListTest, AMissingListIsReported) {
  WordList list;
  EXPECT_FALSE(open_word_list(list, "/nonexistent/list.dat", 13));
  std::string entry;
  EXPECT_FALSE(next_word(list, entry));
  close_word_list(list);
}
