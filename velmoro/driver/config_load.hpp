#pragma once
// velmoro's side of velmoro.cfg: reading it and deriving the switches and tool names.
#include <string>

struct DosFile;

// Reads the open file from its start into config and sets the derived run-state fields.
void load_config(DosFile* file);
// Appends each tool's file name to its directory field.
void build_tool_paths();
// Sets conversion_target from conversion_letter.
void select_conversion_target();
