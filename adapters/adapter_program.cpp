// The adapters' one program: installed once, and started under each DOS name by a link,
// it runs the adapter of that name. The started file's name is asked first, since a DOS
// caller's argv[0] is any spelling of the path; argv[0] then serves a copy or link under
// another name.
#include <string>

#include "adapters/adapter_dispatch.hpp"
#include "adapters/common/messages.hpp"
#include "adapters/common/started_file.hpp"
#include "common/check_status.hpp"

using namespace adapters;

int main(int argc, char** argv) {
  AdapterMain adapter = adapter_main_for(started_file_path());
  if (!adapter && argc > 0 && argv[0]) adapter = adapter_main_for(argv[0]);
  if (adapter) return adapter(argc, argv);
  set_program_name("velmoro adapters");
  note("started under a name no adapter has (" + started_file_path() + "); the adapters are " + adapter_file_names());
  return CHECK_NOT_MADE;
}
