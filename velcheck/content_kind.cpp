#include "velcheck/content_kind.hpp"

#include <fstream>
#include <string_view>

namespace {

constexpr size_t HEAD_BYTES = 32;

struct ContentSignature {
  size_t offset;
  std::string_view bytes;
  const char* extension;
};

// The signatures the stages' archivers write, tried in this order; ARC's is the weakest
// (a byte and a method number) and comes last but for the program mark.
const ContentSignature SIGNATURES[] = {
    {0, std::string_view("PK\x03\x04", 4), "ZIP"},
    {0, std::string_view("PK\x05\x06", 4), "ZIP"},
    {0, std::string_view("\x60\xEA", 2), "ARJ"},
    {2, "-lh", "LZH"},
    {2, "-lz", "LZH"},
    {20, std::string_view("\xDC\xA7\xC4\xFD", 4), "ZOO"},
    {0, "GIF87a", "GIF"},
    {0, "GIF89a", "GIF"},
    {0, "HLSQZ", "SQZ"},
    {0, std::string_view("TD\0", 3), "TD0"},
    {0, std::string_view("td\0", 3), "TD0"},
    {0, "MZ", "EXE"},
};

// Extensions that share another's bytes: the name's own is kept.
const char* const SAME_BYTES_AS_ARC[] = {"ARC", "PAK", "SDN"};

constexpr unsigned char ARC_MARK = 0x1A;
constexpr unsigned char ARC_LAST_METHOD = 11;

std::string head_of(const std::string& host_path) {
  std::ifstream file(host_path, std::ios::binary);
  std::string head(HEAD_BYTES, '\0');
  file.read(head.data(), HEAD_BYTES);
  head.resize(static_cast<size_t>(file.gcount()));
  return head;
}

bool is_arc(const std::string& head) {
  return head.size() >= 2 && static_cast<unsigned char>(head[0]) == ARC_MARK &&
         static_cast<unsigned char>(head[1]) >= 1 && static_cast<unsigned char>(head[1]) <= ARC_LAST_METHOD;
}

std::string arc_extension(const std::string& extension) {
  for (const char* same : SAME_BYTES_AS_ARC) {
    if (extension == same) return extension;
  }
  return "ARC";
}

}  // namespace

std::string content_extension(const std::string& host_path, const std::string& extension) {
  std::string head = head_of(host_path);
  for (const ContentSignature& signature : SIGNATURES) {
    if (head.size() >= signature.offset + signature.bytes.size() &&
        std::string_view(head).substr(signature.offset, signature.bytes.size()) == signature.bytes) {
      return signature.extension;
    }
  }
  return is_arc(head) ? arc_extension(extension) : "";
}

std::string with_content_extension(const std::string& dos_name, const std::string& host_path) {
  size_t dot = dos_name.rfind('.');
  std::string stem = dot == std::string::npos ? dos_name : dos_name.substr(0, dot);
  std::string extension = dot == std::string::npos ? "" : dos_name.substr(dot + 1);
  std::string found = content_extension(host_path, extension);
  return found.empty() ? dos_name : stem + "." + found;
}
