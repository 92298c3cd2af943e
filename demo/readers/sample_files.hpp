#pragma once
// Sample files for the demo board that no Debian tool makes: a stored LZH archive, a GIF
// picture of a given size, and an UPLIST.BBS listing uploads.
#include <string>
#include <utility>
#include <vector>

// An LZH archive (level-0 headers, stored "-lh0-" members).
std::string sample_lzh(const std::vector<std::pair<std::string, std::string>>& members);
// A sound GIF89a of width x height pixels with 2^bits colours (bits 1 to 8).
std::string sample_gif(int width, int height, int bits);
// An UPLIST.BBS whose records carry the names and descriptions.
std::string sample_upload_list(const std::vector<std::pair<std::string, std::string>>& records);
