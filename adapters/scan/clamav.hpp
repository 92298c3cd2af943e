#pragma once
// Scanning a directory for viruses with ClamAV: through a running clamd when it answers on
// the socket of the settings, else with clamscan and the signature directories.
#include <string>

namespace adapters {

// Ordered by weight: a virus found anywhere decides, even when another file failed.
enum class ScanVerdict { CLEAN, FAILED, INFECTED };

struct ScanTarget {
  std::string dir;              // the directory scanned, a host path
  bool subdirectories = false;  // its subdirectories too
};

// Scans every regular file of the target (links and special files are left out, with a
// note). Each infected member goes to standard output as "MEMBER: SIGNATURE FOUND", the
// member relative to the directory. No signatures, an unreadable file or directory, and a
// scanner that is missing, hangs or crashes all fail the scan; none of them is clean. The
// reason is the first finding of an infected scan ("MEMBER: SIGNATURE FOUND", escaped) or
// the first cause of a failed one ("no virus signatures in DIR"), "" for a clean scan.
ScanVerdict scan_target(const ScanTarget& target, std::string& reason);

}  // namespace adapters
