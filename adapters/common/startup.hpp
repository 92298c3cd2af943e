#pragma once

namespace adapters {
// The start of an adapter with a command line of its own rather than an archiver's.

// Sets the DOS program's name for messages and loads the settings. A sole --help or
// --version is answered with the usage lines and ends the program with 0.
void start_adapter(const char* name, int argc, char** argv, const char* usage);

}  // namespace adapters
