#pragma once
// The text of the upload report: its header and the messages of every stage, each
// newline still a single '\n' (the report file is a text file).
#include <cstdint>
#include <string>

// The two header lines naming the caller, the file and its size; control characters in the
// names are escaped.
std::string report_header(const std::string& file_name, uint32_t size);
// The messages for a stage and its code; "" for a code with no row or an unknown stage.
std::string stage_messages(int stage, int code);
// The reason a tool gave for a failed stage, said after the stage's own messages; the
// reason is escaped already. "" for an empty reason.
std::string reason_messages(const std::string& reason);
