#pragma once
// The start of an adapter with a command line of its own rather than an archiver's.

// Sets the DOS program's name for messages and loads the settings beside the program.
void start_adapter(const char* name);
