#pragma once
// The packers that write an archive of each target format, one table row per format.
#include <cstdint>
#include <string>
#include <vector>

#include "common/config.hpp"

constexpr int MAX_PACKER_LEADING_ARGS = 3;

// The extension, program and name come from the kind's row in the table of archive kinds.
struct PackerCommand {
  int16_t kind;                    // the ArchiveKind the packer writes
  const char* extension;           // of the archive it writes, with its dot
  std::string Config::* program;   // the program's full path in the configuration
  const char* tool_name;           // named when the program cannot be started
  const char* leading[MAX_PACKER_LEADING_ARGS];  // before the archive; unused slots nullptr
  const char* verify_switch;       // added after the leading words when zip_auth_verify is Y
  bool packs_in_work_dir;          // the work directory is packed as "*.*" from inside it
  bool in_sqz_bracket;             // run between the two screen swaps
};

// The packer writing the kind, or nullptr when there is none.
const PackerCommand* find_packer(int16_t kind);
// The arguments after the program path: leading words, verify switch, archive, files.
std::vector<std::string> packer_arguments(const PackerCommand& packer, const std::string& archive,
                                          const std::string& files);
// Packs files into archive and returns the exit status, -1 when it could not start (the
// caller reports that). from_work_dir: the files are the work directory's, so a packer
// that packs "*.*" from inside it does so.
int run_packer(const PackerCommand& packer, const std::string& archive, const std::string& files,
               bool from_work_dir);
