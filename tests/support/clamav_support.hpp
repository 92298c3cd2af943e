#pragma once
// ClamAV for the scanner adapters' tests and benchmark: the EICAR test file and a
// signature database for it, both made at run time, and a clamd of the test's own with a
// private configuration and socket; a stand-in clamd that never answers a scan.
#include <atomic>
#include <string>
#include <thread>
#include <vector>

constexpr const char* CLAMSCAN_PATH = "/usr/bin/clamscan";
constexpr const char* CLAMDSCAN_PATH = "/usr/bin/clamdscan";
constexpr const char* CLAMD_PATH = "/usr/sbin/clamd";
// The name the EICAR signature of write_eicar_database has in the scanners' reports.
constexpr const char* EICAR_SIGNATURE = "Eicar-Test.UNOFFICIAL";

// The 68 bytes of the EICAR test file, put together here so that no file holds them.
std::string eicar_bytes();
// Writes eicar.hdb, EICAR's MD5 and size, into the directory.
void write_eicar_database(const std::string& dir);

// A clamd in the foreground, stopped when this goes.
class ClamdProcess {
 public:
  ClamdProcess() = default;
  ~ClamdProcess() { stop(); }
  ClamdProcess(const ClamdProcess&) = delete;
  ClamdProcess& operator=(const ClamdProcess&) = delete;
  // Starts clamd with its configuration, socket and log in dir, reading the signatures of
  // database_dir, and with tcp also listening on a free port of 127.0.0.1; true once it
  // answers, false when it ended or did not answer in time.
  bool start(const std::string& dir, const std::string& database_dir, int timeout_seconds, bool tcp = false);
  // Stops it and waits for it to end.
  void stop();
  const std::string& socket_path() const { return socket_path_; }
  // "tcp:127.0.0.1:PORT" when started with tcp, else "".
  const std::string& tcp_address() const { return tcp_address_; }
  // What clamd wrote, for a message when it would not start.
  std::string log() const;

 private:
  int pid_ = -1;
  std::string dir_;
  std::string socket_path_;
  std::string tcp_address_;
};

// A clamd stand-in on a local socket: it answers PING with PONG, as a live clamd does,
// then takes every other command and never answers it, holding the connection open.
class SilentClamd {
 public:
  explicit SilentClamd(const std::string& path);
  ~SilentClamd();
  SilentClamd(const SilentClamd&) = delete;
  SilentClamd& operator=(const SilentClamd&) = delete;
  // Connections that sent anything but PING: the scans it took.
  int scans_taken() const { return scans_; }
  int pings() const { return pings_; }

 private:
  void serve();

  int listener_ = -1;
  std::thread server_;
  std::atomic<bool> stop_{false};
  std::atomic<int> scans_{0};
  std::atomic<int> pings_{0};
  std::vector<int> held_;
};

// The board's directory exported as velmoro does (VELMORO_BOARD_DIR), while this lives.
class BoardDirExported {
 public:
  explicit BoardDirExported(const std::string& dir);
  ~BoardDirExported();
  BoardDirExported(const BoardDirExported&) = delete;
  BoardDirExported& operator=(const BoardDirExported&) = delete;
};
