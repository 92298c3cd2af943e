#include "adapters/scan/clamav.hpp"

#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "adapters/archive/private_tree.hpp"
#include "adapters/common/clamd_address.hpp"
#include "adapters/common/host_tool.hpp"
#include "adapters/common/messages.hpp"
#include "adapters/common/settings.hpp"
#include "adapters/scan/clamd_socket.hpp"
#include "adapters/scan/clamd_timeout_mark.hpp"
#include "platform/ascii_case.hpp"
#include "platform/control_escape.hpp"

namespace adapters {

namespace {

// The scan's reason, the last line the scanner adapter gives: the first finding, else the
// first cause that kept the scan from being made.
std::string first_finding;
int virus_findings = 0;   // in the report being passed on
int limit_findings = 0;
std::string first_failure;

// Notes why the scan could not be made; the first cause is the one the reason names.
void scan_failure(const std::string& text) {
  note(text);
  if (first_failure.empty()) first_failure = text;
}

// Argument bytes given to one scanner run, far below the system's limit; more files take
// several runs.
constexpr size_t MAX_BATCH_BYTES = 512 * 1024;
constexpr const char* SCRATCH_TEMPLATE = "/velmoro-scan-XXXXXX";
constexpr const char* FOUND_SUFFIX = " FOUND";
constexpr const char* SUMMARY_START = "----------- SCAN SUMMARY";
constexpr const char* SIGNATURE_COUNT = "Known viruses: ";
// What ClamAV reports for a file it did not scan whole (too large, too deep, too many
// members): no virus, and no clean answer either.
constexpr const char* LIMITS_FINDING = "Heuristics.Limits.Exceeded";
// clamscan's own limits raised as far as it goes (it scans no file over 2 GiB), and every
// file past them reported instead of answered clean.
const char* const CLAMSCAN_LIMITS[] = {"--max-filesize=2047M", "--max-scansize=2047M", "--alert-exceeds-max=yes"};

// The endings ClamAV loads from a signature directory; a directory holding none of them
// makes clamscan fail, so the system's directory is left out until it has signatures.
const char* const DATABASE_EXTENSIONS[] = {
    ".cvd", ".cld", ".cud", ".hdb", ".hsb", ".hdu", ".hsu", ".mdb", ".msb", ".mdu", ".msu",
    ".imp", ".ndb", ".ndu", ".ldb", ".ldu", ".idb", ".cdb", ".cbc", ".pdb", ".gdb", ".wdb",
    ".ftm", ".fp",  ".sfp", ".ign", ".ign2", ".cfg", ".crb", ".cat", ".yar", ".yara",
    ".info", ".pwdb", ".sdb", ".zmd", ".rmd", ".db", ".ioc",
};

struct ScannerExit {
  int code;
  ScanVerdict verdict;
};

// clamscan and clamdscan share their exit codes; any other code is a failure.
const ScannerExit SCANNER_EXITS[] = {{0, ScanVerdict::CLEAN}, {1, ScanVerdict::INFECTED}, {2, ScanVerdict::FAILED}};

ScanVerdict verdict_of(const ToolRun& run) {
  if (run.end != ToolEnd::EXITED) return ScanVerdict::FAILED;
  for (const ScannerExit& row : SCANNER_EXITS) {
    if (row.code == run.code) return row.verdict;
  }
  return ScanVerdict::FAILED;
}

bool ends_with(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

bool starts_with(const std::string& text, const std::string& start) { return text.rfind(start, 0) == 0; }

std::string real_directory(const std::string& dir) {
  char buffer[PATH_MAX];
  if (realpath(dir.c_str(), buffer) == nullptr) return "";
  return buffer;
}

std::string make_scratch_dir() {
  const char* temporary = getenv("TMPDIR");
  std::string pattern = (temporary != nullptr && temporary[0] == '/') ? temporary : "/tmp";
  pattern += SCRATCH_TEMPLATE;
  if (mkdtemp(pattern.data()) == nullptr) return "";
  return pattern;
}

bool list_target(const std::string& dir, bool subdirectories, std::vector<std::string>& files) {
  std::vector<TreeEntry> entries;
  if (!list_tree(dir, entries)) {
    scan_failure("cannot read everything in " + dir);
    return false;
  }
  for (const TreeEntry& entry : entries) {
    if (!subdirectories && entry.path.find('/') != std::string::npos) continue;
    if (entry.kind == TreeEntryKind::FILE) {
      files.push_back(dir + "/" + entry.path);
    } else if (entry.kind != TreeEntryKind::DIRECTORY) {
      note("not a regular file, not scanned: " + entry.path);
    }
  }
  std::sort(files.begin(), files.end());
  return true;
}

std::vector<std::vector<std::string>> batches_of(const std::vector<std::string>& files) {
  std::vector<std::vector<std::string>> batches(1);
  size_t bytes = 0;
  for (const std::string& file : files) {
    if (bytes + file.size() + 1 > MAX_BATCH_BYTES && !batches.back().empty()) {
      batches.emplace_back();
      bytes = 0;
    }
    batches.back().push_back(file);
    bytes += file.size() + 1;
  }
  return batches;
}

std::string read_text(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// Passes the scanner's report (its messages too, with --stdout) on: findings to standard
// output with the member named inside the directory, anything else but the summary to
// standard error; both escaped, as a member's name and a signature's come from outside.
void pass_on_report(const std::string& output, const std::string& dir) {
  std::istringstream lines(output);
  bool in_summary = false;
  for (std::string line; std::getline(lines, line);) {
    if (starts_with(line, SUMMARY_START)) in_summary = true;
    if (in_summary || line.empty() || ends_with(line, ": OK")) continue;
    if (!ends_with(line, FOUND_SUFFIX)) {
      note(line);
      continue;
    }
    std::string member = escape_controls(starts_with(line, dir + "/") ? line.substr(dir.size() + 1) : line);
    if (line.find(LIMITS_FINDING) != std::string::npos) {
      ++limit_findings;
      if (first_failure.empty()) first_failure = "not scanned whole, past the scanner's limits: " + member;
      note("not scanned whole, past the scanner's limits: " + member);
      continue;
    }
    ++virus_findings;
    std::printf("%s\n", member.c_str());
    if (first_finding.empty()) first_finding = member;
  }
  std::fflush(stdout);
}

// The number of signatures clamscan's summary says it loaded; -1 without a summary.
long long signature_count(const std::string& output) {
  size_t at = output.find(SIGNATURE_COUNT);
  if (at == std::string::npos) return -1;
  return std::atoll(output.c_str() + at + std::char_traits<char>::length(SIGNATURE_COUNT));
}

ScanVerdict run_scanner(const std::string& program, const std::vector<std::string>& args,
                        const std::string& scratch, const std::string& dir, std::string& output,
                        ToolEnd* end = nullptr) {
  // The scanner works in our scratch directory, never in ours (the board's).
  ToolCall call = make_tool_call(program, args, scratch);
  call.output_file = scratch + "/report.txt";
  ToolRun run = run_host_tool(call);
  if (end != nullptr) *end = run.end;
  output = read_text(call.output_file);
  virus_findings = limit_findings = 0;
  pass_on_report(output, dir);
  ScanVerdict verdict = verdict_of(run);
  // Files the scanner could not scan whole leave the scan not completed, unless it found
  // a virus too.
  if (verdict == ScanVerdict::INFECTED && virus_findings == 0 && limit_findings > 0) verdict = ScanVerdict::FAILED;
  if (verdict == ScanVerdict::CLEAN && limit_findings > 0) verdict = ScanVerdict::FAILED;
  if (verdict == ScanVerdict::FAILED && run.end == ToolEnd::EXITED && first_failure.empty()) {
    first_failure = program + " ended with code " + std::to_string(run.code);
  }
  if (run.end != ToolEnd::EXITED && first_failure.empty()) first_failure = program + " did not finish";
  return verdict;
}

bool holds_signatures(const std::string& dir) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
    std::string name = lower_ascii(entry.path().filename().string());
    for (const char* extension : DATABASE_EXTENSIONS) {
      if (ends_with(name, extension) && entry.is_regular_file(error)) return true;
    }
  }
  return false;
}

// The system's directory when it holds signatures (none when the setting is empty, as on
// a board that keeps only its own), then every directory of the settings as given (a
// missing one makes clamscan fail, as it should).
std::vector<std::string> database_dirs() {
  std::vector<std::string> dirs;
  const std::string& system_dir = adapter_settings.clamav_database;
  if (!system_dir.empty() && holds_signatures(system_dir)) {
    dirs.push_back(system_dir);
  } else if (!system_dir.empty()) {
    note("no signatures in " + system_dir);
  }
  dirs.insert(dirs.end(), adapter_settings.signature_dirs.begin(), adapter_settings.signature_dirs.end());
  return dirs;
}

std::string joined(const std::vector<std::string>& dirs) {
  std::string text;
  for (const std::string& dir : dirs) text += (text.empty() ? "" : ", ") + dir;
  return text;
}

// clamscan reports clean when its directories held only ignore lists: without a
// signature loaded, a clean answer means nothing.
ScanVerdict clamscan_batch(const std::vector<std::string>& databases, const std::vector<std::string>& files,
                           const std::string& scratch, const std::string& dir) {
  std::vector<std::string> args = {"--stdout", "--infected"};
  args.insert(args.end(), std::begin(CLAMSCAN_LIMITS), std::end(CLAMSCAN_LIMITS));
  for (const std::string& database : databases) args.push_back("--database=" + database);
  // Without files the directory itself is named, not recursed into, so that the
  // signatures are still loaded and checked.
  if (files.empty()) args.push_back(dir);
  args.insert(args.end(), files.begin(), files.end());
  std::string output;
  ScanVerdict verdict = run_scanner(adapter_settings.clamscan, args, scratch, dir, output);
  if (verdict == ScanVerdict::CLEAN && signature_count(output) <= 0) {
    scan_failure("no virus signatures loaded from " + joined(databases));
    return ScanVerdict::FAILED;
  }
  return verdict;
}

ScanVerdict scan_with_clamscan(const std::vector<std::string>& files, const std::string& scratch,
                               const std::string& dir) {
  std::vector<std::string> databases = database_dirs();
  if (databases.empty()) {
    std::string system_dir = adapter_settings.clamav_database;
    scan_failure(system_dir.empty() ? "no virus signature directory is set" : "no virus signatures in " + system_dir);
    return ScanVerdict::FAILED;
  }
  ScanVerdict verdict = ScanVerdict::CLEAN;
  for (const std::vector<std::string>& batch : batches_of(files)) {
    verdict = std::max(verdict, clamscan_batch(databases, batch, scratch, dir));
  }
  return verdict;
}

// clamdscan finds clamd through a configuration file; ours names only its address. The
// files are opened by clamdscan: on a local socket it passes clamd the open file, so that
// clamd, usually another user, reads nothing with its own rights; over TCP it streams
// the contents (INSTREAM), since a clamd on another machine cannot open our files.
std::string clamdscan_config(const ClamdAddress& address) {
  if (!address.tcp) return "LocalSocket " + address.socket_path + "\n";
  return "TCPSocket " + address.port + "\nTCPAddr " + address.host + "\n";
}

ScanVerdict scan_through_clamd(const std::vector<std::string>& files, const std::string& scratch,
                               const std::string& dir) {
  ClamdAddress address;
  if (!parse_clamd_address(adapter_settings.clamd_socket, address)) return ScanVerdict::FAILED;
  std::string config = scratch + "/clamdscan.conf";
  std::ofstream(config) << clamdscan_config(address);
  ScanVerdict verdict = ScanVerdict::CLEAN;
  for (const std::vector<std::string>& batch : batches_of(files)) {
    if (batch.empty()) continue;
    std::vector<std::string> args = {"--config-file=" + config, "--stdout", address.tcp ? "--stream" : "--fdpass",
                                     "--infected", "--no-summary"};
    args.insert(args.end(), batch.begin(), batch.end());
    std::string output;
    ToolEnd end = ToolEnd::EXITED;
    verdict = std::max(verdict, run_scanner(adapter_settings.clamdscan, args, scratch, dir, output, &end));
    // A clamd that answered PING and then not the scan would hang every later upload too.
    if (end == ToolEnd::TIMED_OUT) {
      scan_failure("clamd took the scan and did not answer within time_limit");
      remember_clamd_timeout();
      return std::max(verdict, ScanVerdict::FAILED);
    }
  }
  return verdict;
}

// clamd answers a file over its own size limits clean without scanning it: such files go
// to clamscan, whose limits are raised.
void split_by_size(const std::vector<std::string>& files, std::vector<std::string>& small,
                   std::vector<std::string>& large) {
  for (const std::string& file : files) {
    struct stat info = {};
    bool over = stat(file.c_str(), &info) != 0 || info.st_size > adapter_settings.clamd_largest_file;
    (over ? large : small).push_back(file);
  }
}

ScanVerdict scan_files(const std::vector<std::string>& files, const std::string& scratch, const std::string& dir) {
  if (clamd_timed_out_this_run()) {
    scan_failure("not scanned: clamd did not answer a scan earlier in this run (" + clamd_timeout_file() +
         "); the next run asks it again");
    return ScanVerdict::FAILED;
  }
  if (clamd_answers(adapter_settings.clamd_socket)) {
    std::vector<std::string> small, large;
    split_by_size(files, small, large);
    ScanVerdict verdict = scan_through_clamd(small, scratch, dir);
    if (!large.empty()) {
      note("over clamd_largest_file, scanned with clamscan: " + std::to_string(large.size()) + " file(s)");
      verdict = std::max(verdict, scan_with_clamscan(large, scratch, dir));
    }
    return verdict;
  }
  if (!adapter_settings.clamd_socket.empty()) {
    note("clamd does not answer on " + adapter_settings.clamd_socket + "; scanning with clamscan");
  }
  return scan_with_clamscan(files, scratch, dir);
}

ScanVerdict scan_directory(const ScanTarget& target) {
  std::string dir = real_directory(target.dir);
  std::vector<std::string> files;
  if (dir.empty() || !list_target(dir, target.subdirectories, files)) {
    if (dir.empty()) scan_failure("no such directory: " + target.dir);
    return ScanVerdict::FAILED;
  }
  std::string scratch = make_scratch_dir();
  if (scratch.empty()) {
    scan_failure("cannot make a scratch directory");
    return ScanVerdict::FAILED;
  }
  ScanVerdict verdict = scan_files(files, scratch, dir);
  remove_tree(scratch);
  return verdict;
}

}  // namespace

ScanVerdict scan_target(const ScanTarget& target, std::string& reason) {
  first_finding.clear();
  first_failure.clear();
  ScanVerdict verdict = scan_directory(target);
  reason = verdict == ScanVerdict::INFECTED ? first_finding : verdict == ScanVerdict::FAILED ? first_failure : "";
  return verdict;
}

}  // namespace adapters
