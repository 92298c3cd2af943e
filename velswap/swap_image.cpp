#include "velswap/swap_image.hpp"

#include "platform/bbs_machine.hpp"
#include "velswap/swap.hpp"

int swap_with_image(const std::string& image_path) {
  MemoryMachine machine;
  bool loaded = machine_image_load(image_path, machine);
  swap_run(machine);
  // Nothing is ever reported, not even a failed write-back; an untouched image is not rewritten.
  if (loaded && machine.written) machine_image_save(image_path, machine);
  return 0;
}
