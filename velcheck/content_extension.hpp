#pragma once
// The DOS extension an upload gets from its content, for the stages, which know a kind by
// its extension: the name's own extension need not tell, nor tell the truth.
#include <string>

// The extension the content calls for: a kind's own ("ZIP", "7Z", "TGZ", ...), "EXE" for a
// program (which may be a self-extractor), "" when the content is of no known kind. Where
// kinds share their bytes (ARC, PAK, SDN) the name's extension among them is kept.
std::string content_extension(const std::string& host_path, const std::string& extension);
// The DOS name with its extension replaced by the content's, when the content has one.
std::string with_content_extension(const std::string& dos_name, const std::string& host_path);
