#pragma once
// The adapters by their DOS names: the one program that holds them all acts as the
// adapter whose name it was started under.
#include <string>

namespace adapters {

using AdapterMain = int (*)(int argc, char** argv);

// The adapter a file or a DOS path names: its last component, after '/' or '\', with
// ".EXE" or ".COM" dropped, matched ignoring case ("C:\TOOLS\PKUNZIP.EXE" is PKUNZIP);
// nullptr when no adapter has that name.
AdapterMain adapter_main_for(const std::string& path);
// Every adapter's file name, blank-separated, for the message of an unknown name.
std::string adapter_file_names();

}  // namespace adapters
