#pragma once
// A tiny file system for tests of a full disk: a tmpfs of a few pages, mounted in a mount
// namespace of this test process's own, so that no other process sees it come and go
// (a tool shut in by another test copies the mount table while it starts). Mounting
// needs root; without it mounted() is false and the test skips.
#include <cstddef>
#include <string>

#include "tests/support/test_support.hpp"

class TinyDisk {
 public:
  explicit TinyDisk(size_t bytes = 64 * 1024);
  ~TinyDisk();
  TinyDisk(const TinyDisk&) = delete;
  TinyDisk& operator=(const TinyDisk&) = delete;
  bool mounted() const { return mounted_; }
  std::string path() const { return dir_.at("disk"); }
  std::string at(const std::string& relative) const { return path() + "/" + relative; }

 private:
  TempDir dir_;
  bool mounted_ = false;
};

#define SKIP_UNLESS_MOUNTED(disk) \
  if (!(disk).mounted()) GTEST_SKIP() << "a private tmpfs cannot be mounted here (not root)"
