#pragma once
// A board for velcheck and velmoro runs in a test's directory: the copied adapters, ClamAV
// with an EICAR signature made here, failures deleted or held, uploads converted to ZIP,
// reports mailed through SLMAIL into the board's Maildir when asked.
#include <memory>
#include <string>
#include <vector>

#include "common/config.hpp"
#include "tests/support/adapters_support.hpp"
#include "tests/support/test_support.hpp"

// Writes velmoro.cfg and compress.dat into dir/board and makes dir/UP and dir/FAILED.
void make_velcheck_board(const TempDir& dir, const AdapterCopy& tools, const std::string& failed_action,
                         bool mail = false);
// Adapters whose scanner knows EICAR (signatures in db_dir, an empty database in
// empty_dir) and whose SLMAIL delivers into mail_dir.
std::unique_ptr<AdapterCopy> velcheck_tools(const std::string& db_dir, const std::string& empty_dir,
                                            const std::string& mail_dir);
// The whole board in dir: the EICAR database in dir/DB, an empty one in dir/EMPTY, the
// tools (SLMAIL delivering into dir/MAIL) and the files of make_velcheck_board.
std::unique_ptr<AdapterCopy> set_up_velcheck_board(const TempDir& dir, const std::string& failed_action,
                                                   bool mail = false);
// velcheck run with args from the board's directory, dir/board.
ProgramRun run_velcheck(const TempDir& dir, const std::vector<std::string>& args);
// UPLIST.BBS with a record for each name.
std::string velcheck_upload_list(const std::vector<std::string>& names);
// A sound ZIP of two small members.
std::string velcheck_sound_zip();
