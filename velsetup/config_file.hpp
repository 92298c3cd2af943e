#pragma once
// velmoro.cfg as velsetup holds it: open for the whole run and rewritten on saving.
struct DosFile;

constexpr const char* SETUP_CONFIG_NAME = "velmoro.cfg";

// The open configuration file; set at start-up, closed at the end of the run.
extern DosFile* setup_config_file;

// Writes every value from the start of the open file without shortening it, then shows
// "Configuration saved!". Write errors are not reported: the message shows in every case.
void save_config();
