#pragma once
// The kind of an upload from its first bytes, for names whose extension does not tell.
#include <string>

// The DOS extension the content's signature calls for ("ZIP", "ARJ", "LZH", "ZOO", "GIF",
// "SQZ", "TD0", "ARC", or "EXE" for a program, which may be a self-extractor); "" when no
// signature is known. An extension that names the same format (PAK and SDN for ARC's
// bytes) is kept.
std::string content_extension(const std::string& host_path, const std::string& extension);
// The DOS name with its extension replaced by the content's, when the content has one.
std::string with_content_extension(const std::string& dos_name, const std::string& host_path);
