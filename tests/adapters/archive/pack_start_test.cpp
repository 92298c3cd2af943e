// The start shared by the packers: which files are packed, and what stops packing before
// anything is written.
#include "adapters/archive/pack_start.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/test_support.hpp"

namespace fs = std::filesystem;
using adapters::ExistingArchive;
using adapters::Outcome;
using adapters::PackStart;

TEST(PackStart, WhatIsThereUnderTheArchivesNameAndWhatIsPacked) {
  TempDir dir;
  write_file(dir.at("A.TXT"), "A");
  write_file(dir.at("OLD.LZH"), "OLD");
  fs::create_symlink(dir.at("missing/NEW.LZH"), dir.at("LINK.LZH"));
  const std::string all = dir.path() + "\\*.*";
  struct Case {
    const char* what;
    std::string archive;
    std::string files;
    ExistingArchive existing;
    Outcome outcome;
  } cases[] = {
      {"a new archive", dir.at("NEW.LZH"), all, ExistingArchive::REFUSED, Outcome::OK},
      {"an archive that is there", dir.at("OLD.LZH"), all, ExistingArchive::REFUSED,
       Outcome::CANNOT_CREATE},
      {"a link that points nowhere", dir.at("LINK.LZH"), dir.at("A.TXT"), ExistingArchive::REFUSED,
       Outcome::CANNOT_CREATE},
      {"an archive that is added to", dir.at("OLD.LZH"), all, ExistingArchive::ADDED_TO, Outcome::OK},
      {"only the archive itself", dir.at("OLD.LZH"), dir.at("OLD.LZH"), ExistingArchive::ADDED_TO,
       Outcome::NOTHING_TO_DO},
      {"no file at all", dir.at("NEW.LZH"), dir.at("NONE.TXT"), ExistingArchive::REFUSED,
       Outcome::NOTHING_TO_DO},
  };
  for (const Case& c : cases) {
    PackStart start;
    EXPECT_EQ(adapters::start_packing(c.archive, c.files, c.existing, start), c.outcome) << c.what;
    if (c.outcome != Outcome::OK) continue;
    EXPECT_EQ(start.archive, c.archive) << c.what;
    for (const std::string& file : start.files) EXPECT_NE(file, c.archive) << c.what;
    EXPECT_FALSE(start.files.empty()) << c.what;
  }
  EXPECT_EQ(read_file(dir.at("OLD.LZH")), "OLD");
  EXPECT_EQ(list_dir(dir.path()), (std::vector<std::string>{"A.TXT", "LINK.LZH", "OLD.LZH"}));
}
