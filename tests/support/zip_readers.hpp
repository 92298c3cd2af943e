#pragma once
// What PKUNZIP makes of a ZIP archive, test and flat unpack, beside what the independent
// ZIP readers (unzip's own test, 7-Zip, bsdtar, Python's zipfile) make of it.
#include <string>
#include <utility>
#include <vector>

struct PkunzipJudgement {
  int test = -1;
  int unpack = -1;
  std::string err;
  std::vector<std::pair<std::string, std::string>> files;  // what the unpack left, by name
};

// Runs PKUNZIP -t on the archive and PKUNZIP -o into a fresh directory.
PkunzipJudgement judge_with_pkunzip(const std::string& archive);

// Which readers are asked; each only when installed. Python's zipfile goes by the stored
// name alone and reads the central entry without the local header.
struct IndependentZipReaders {
  bool unzip = true;
  bool seven_zip = true;
  bool bsdtar = true;
  bool python = true;
};

// True when 7-Zip tests the archive whole (a ZIP, an LZH or any other form it reads).
bool seven_zip_reads(const std::string& archive);

// Expects every reader asked to read the archive whole, or every one to refuse it.
void expect_independent_zip_readers(const std::string& archive, bool reads, IndependentZipReaders which = {});
