#pragma once
// Whether the host could have written what an unpacking left out. A tool on a full file
// system fails, or passes with members cut short, without having judged the archive; the
// tool's own words are not trusted for it (a hostile archive can make it print anything),
// a probe write in the same place is.
#include <cstdint>
#include <functional>
#include <string>

namespace adapters {

// The least a probe writes, so that a file system refusing any write is seen.
constexpr uint64_t PROBE_LEAST_BYTES = 4096;

// Writes bytes into a fresh file in dir and removes it again: 0, or the errno of the
// first failure.
using ProbeWrite = std::function<int(const std::string& dir, uint64_t bytes)>;

// True for errors that are the host refusing data: no space, a quota, a file larger than
// the file system takes, an input/output error, a read-only file system.
bool is_host_write_error(int error);
// The probe used by default: the free space statvfs reports, then the bytes reserved in
// an unnamed file (a named one where the file system has no unnamed files), allocated
// without writing where the file system can, else the first MiB of them written. Never
// more than this process's own file size limit is reserved.
int probe_write(const std::string& dir, uint64_t bytes);
// True when the file system of dir could not take the missing bytes (at least
// PROBE_LEAST_BYTES): the probe fails with a host write error.
bool host_cannot_write(const std::string& dir, uint64_t missing, const ProbeWrite& probe = probe_write);

}  // namespace adapters
