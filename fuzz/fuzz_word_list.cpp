// Fuzzes the reader of the operator's word lists (REJECT.DAT and the like).
#include <unistd.h>

#include "fuzz/fuzz_input.hpp"
#include "velmoro/tools/word_list.hpp"

constexpr size_t MAX_ENTRY = 12;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  write_fuzz_file(data, size);
  if (chdir(fuzz_dir().c_str()) != 0) return 0;
  WordList list;
  if (!open_word_list(list, "INPUT.DAT", MAX_ENTRY)) return 0;
  std::string entry;
  while (next_word(list, entry)) word_matches(entry, "GAME.ZIP");
  close_word_list(list);
  return 0;
}
