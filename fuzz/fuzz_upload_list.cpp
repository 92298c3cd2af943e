// Fuzzes the UPLIST.BBS search, the reader velmoro runs over the board's upload list.
#include "fuzz/fuzz_input.hpp"
#include "platform/text_file.hpp"
#include "velmoro/report/upload_list_search.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  DosFile* list = file_open(write_fuzz_file(data, size), "rb");
  if (list == nullptr) return 0;
  find_upload_record(list, "GAME.ZIP");
  find_upload_record(list, "");
  file_close(list);
  return 0;
}
