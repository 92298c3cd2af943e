#include "tests/support/tiny_disk.hpp"

#include <sched.h>
#include <sys/mount.h>

#include <filesystem>

namespace {

// Moves this process into a mount namespace of its own, once, with nothing propagating
// out of it; false when that is not allowed.
bool own_mount_namespace() {
  static const bool made = unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
  return made;
}

}  // namespace

TinyDisk::TinyDisk(size_t bytes) {
  std::filesystem::create_directories(path());
  if (!own_mount_namespace()) return;
  mounted_ = mount("tmpfs", path().c_str(), "tmpfs", 0, ("size=" + std::to_string(bytes)).c_str()) == 0;
}

TinyDisk::~TinyDisk() {
  if (mounted_) umount2(path().c_str(), MNT_DETACH);
}
