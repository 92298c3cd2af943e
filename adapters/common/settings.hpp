#pragma once
// The adapters' settings, read from the first adapters.ini found: the board's, the
// system's, then the one beside the adapter programs. Every setting has a built-in
// default, so a missing file or a missing line changes nothing.
#include <string>
#include <vector>

namespace adapters {

constexpr const char* SETTINGS_FILE_NAME = "adapters.ini";
// The system-wide settings, for every board of the machine.
constexpr const char* SYSTEM_SETTINGS_PATH = "/etc/velmoro/adapters.ini";

struct AdapterSettings {
  long long max_members = 4096;           // most entries one extraction may create
  long long max_bytes = 256LL << 20;      // most bytes one extraction may write
  // max_bytes follows the free space where an archive unpacks: set by loading a settings
  // file that gives no max_bytes.
  bool max_bytes_follows_free_space = false;
  long long time_limit = 120;             // seconds one Debian tool may run
  std::string unzip = "/usr/bin/unzip";   // the Debian tools, by absolute path
  std::string zip = "/usr/bin/zip";
  std::string arj = "/usr/bin/arj";
  std::string lhasa = "/usr/bin/lhasa";
  std::string nomarch = "/usr/bin/nomarch";
  std::string arc = "/usr/bin/arc";
  std::string unar = "/usr/bin/unar";
  std::string lsar = "/usr/bin/lsar";
  std::string bsdtar = "/usr/bin/bsdtar";  // reads RAR 5 and RAR 4 for 7Z
  std::string tar = "/usr/bin/tar";        // GNU tar: reads tar and compressed tar for 7Z
  std::string sevenzip = "/usr/bin/7z";  // reads the LZH archives lhasa stops short in
  std::string clamscan = "/usr/bin/clamscan";    // the virus scanner that loads its own signatures
  std::string clamdscan = "/usr/bin/clamdscan";  // the client of a running clamd
  std::string clamd_socket = "/var/run/clamav/clamd.ctl";  // clamd's local socket or tcp:HOST:PORT; "" never asks clamd
  std::string clamav_database = "/var/lib/clamav";         // the system's signature directory; "" reads none
  // The largest file clamd is given: clamd answers a file over its MaxFileSize or
  // StreamMaxLength clean, unscanned, so a larger one goes to clamscan (Debian's clamd.conf
  // sets both to 25 MB).
  long long clamd_largest_file = 25LL << 20;
  std::vector<std::string> signature_dirs;                 // more signature directories for clamscan
  long long gif_max_pixels = 256LL << 20;  // most pixels GIFTEST decodes in one picture
  // The board's own places, absolute or relative to the directory velmoro runs in.
  std::string mail_dir = "mail";        // SLMAIL: one Maildir per recipient below it
  std::string user_list = "users.txt";  // VALIDATE: the board's users and their levels
  // SLMAIL: the system's mailer, its program by absolute path then its arguments, taking
  // the message on standard input; empty: deliver into the Maildirs below mail_dir.
  std::vector<std::string> mail_command;
  // SLMAIL: the address its reports come from; empty: "velmoro@" and the host's name.
  std::string mail_from;
};

// The settings in force; load_adapter_settings fills them.
extern AdapterSettings adapter_settings;

// The board's directory: $VELMORO_BOARD_DIR when it is absolute (velmoro sets it, since
// ZOO runs inside the work directory), else the current directory.
std::string board_directory();
// The settings file beside the running program (found through /proc/self/exe).
std::string program_settings_path();
// The places searched, in order: the board's file, the system's, the program's.
std::vector<std::string> adapter_settings_places(const std::string& board_dir,
                                                 const std::string& program_file);
// The settings file in force: the first of the places that exists; the program's own
// when none does.
std::string adapter_settings_path();
// The byte limit when the settings file sets none: what the file system holds free, less
// a margin of an eighth of it and at least FREE_SPACE_MARGIN (at least 1); the built-in
// max_bytes when the free space cannot be told (free_bytes < 0).
constexpr long long FREE_SPACE_MARGIN = 16LL << 20;
long long byte_limit_for_free_space(long long free_bytes);
// Sets max_bytes from the free bytes of the file system an operation writes to, when it
// follows the free space.
void follow_free_space(long long free_bytes);
// Where max_bytes comes from, for messages: "max_bytes = N in adapters.ini", or the free
// space it followed.
std::string byte_limit_source();

// Reads "key = value" lines into adapter_settings; max_bytes follows the free space unless
// the file sets it. A missing file is fine; an unknown key
// or a bad value is reported on standard error and leaves the default in force.
void load_adapter_settings(const std::string& path);

}  // namespace adapters
