#include "platform/bbs_machine.hpp"

#include <iterator>

#include "platform/file_ops.hpp"
#include "platform/text_file.hpp"

constexpr int BBS_SERVICE_INTERRUPT = 0x7E;

namespace {

uint16_t word_read(BbsMachine& machine, FarPointer address) {
  return machine.byte_read(address) | machine.byte_read(far_add(address, 1)) << 8;
}

void word_write(BbsMachine& machine, FarPointer address, uint16_t value) {
  machine.byte_write(address, value & 0xFF);
  machine.byte_write(far_add(address, 1), value >> 8);
}

// The vector table entry of an interrupt; only the low byte of the number counts.
FarPointer vector_entry(int number) { return {0, uint16_t((number & 0xFF) * 4)}; }

// The answer's words in their order in the record.
uint16_t Registers::*const ANSWER_WORDS[] = {
    &Registers::ax, &Registers::bx, &Registers::cx, &Registers::dx, &Registers::bp,
    &Registers::si, &Registers::di, &Registers::ds, &Registers::es, &Registers::flags};

}  // namespace

FarPointer far_add(FarPointer address, uint16_t bytes) {
  return {address.segment, uint16_t(address.offset + bytes)};
}

FarPointer far_pointer_read(BbsMachine& machine, FarPointer address) {
  uint16_t offset = word_read(machine, address);
  return {word_read(machine, far_add(address, 2)), offset};
}

void far_pointer_write(BbsMachine& machine, FarPointer address, FarPointer value) {
  word_write(machine, address, value.offset);
  word_write(machine, far_add(address, 2), value.segment);
}

uint32_t linear_address(FarPointer address) {
  return uint32_t(address.segment) * 16 + address.offset;
}

FarPointer MemoryMachine::vector_get(int number) {
  return far_pointer_read(*this, vector_entry(number));
}

void MemoryMachine::vector_set(int number, FarPointer vector) {
  far_pointer_write(*this, vector_entry(number), vector);
}

void MemoryMachine::bbs_call(Registers& registers) {
  // The interrupt's own dispatch, not a get-vector call of the program.
  FarPointer handler = MemoryMachine::vector_get(BBS_SERVICE_INTERRUPT);
  if (handler == FarPointer{} || registers.ax != IMAGE_ANSWERED_SERVICE) return;
  for (size_t i = 0; i < std::size(ANSWER_WORDS); ++i) {
    registers.*ANSWER_WORDS[i] = word_read(*this, far_add(handler, uint16_t(2 * i)));
  }
}

uint8_t MemoryMachine::byte_read(FarPointer address) {
  uint32_t linear = linear_address(address);
  return linear < memory.size() ? memory[linear] : 0;
}

void MemoryMachine::byte_write(FarPointer address, uint8_t value) {
  uint32_t linear = linear_address(address);
  if (linear >= memory.size()) return;
  memory[linear] = value;
  written = true;
}

bool machine_image_load(const std::string& dos_path, MemoryMachine& machine) {
  // A device or pipe under the name could block the read; only a plain file is an image.
  if (!is_regular_file(dos_path)) return false;
  DosFile* image = file_open(dos_path, "r+b");
  if (!image) return false;
  std::vector<uint8_t> memory(REAL_MODE_BYTES);
  size_t loaded = 0;
  while (loaded < memory.size()) {
    size_t count = file_read(image, memory.data() + loaded, memory.size() - loaded);
    if (count == 0) break;
    loaded += count;
  }
  file_close(image);
  memory.resize(loaded);
  machine.memory = std::move(memory);
  machine.written = false;
  return true;
}

bool machine_image_save(const std::string& dos_path, const MemoryMachine& machine) {
  DosFile* image = file_open(dos_path, "r+b");
  if (!image) return false;
  bool saved = file_seek(image, 0) &&
               file_write(image, machine.memory.data(), machine.memory.size()) && file_flush(image);
  file_close(image);
  return saved;
}
