#pragma once
// The PC as the screen-swap program sees it: interrupt vectors, the BBS's service
// interrupt 7Eh and bytes at far addresses. No BBS installs interrupts on the host, so
// the machine is a flat real-mode memory, empty (no BBS) or loaded from a memory image.
#include <cstdint>
#include <string>
#include <vector>

// A real-mode address; stored in memory as the offset word followed by the segment word.
struct FarPointer {
  uint16_t segment = 0;
  uint16_t offset = 0;
  bool operator==(const FarPointer&) const = default;
};

// The registers passed to and returned by a software interrupt; a fresh record is all zero.
struct Registers {
  uint16_t ax = 0, bx = 0, cx = 0, dx = 0, bp = 0, si = 0, di = 0, ds = 0, es = 0;
  uint16_t flags = 0;
  bool operator==(const Registers&) const = default;
};

class BbsMachine {
 public:
  virtual ~BbsMachine() = default;
  // The vector of an interrupt (DOS get vector, INT 21h function 35h).
  virtual FarPointer vector_get(int number) = 0;
  // Installs the vector of an interrupt (DOS set vector, INT 21h function 25h).
  virtual void vector_set(int number, FarPointer vector) = 0;
  // Loads every register from the record, issues INT 7Eh and stores every register and
  // the flags back into it.
  virtual void bbs_call(Registers& registers) = 0;
  virtual uint8_t byte_read(FarPointer address) = 0;
  virtual void byte_write(FarPointer address, uint8_t value) = 0;
};

// The address some bytes further on; the offset wraps within the segment as with a DOS far
// pointer.
FarPointer far_add(FarPointer address, uint16_t bytes);
// The far pointer stored at an address (offset word, then segment word, low byte first).
FarPointer far_pointer_read(BbsMachine& machine, FarPointer address);
void far_pointer_write(BbsMachine& machine, FarPointer address, FarPointer value);

// The bytes a real-mode far pointer reaches: 0000:0000 to FFFF:FFFF.
constexpr uint32_t REAL_MODE_BYTES = 0x10FFF0;
// The BBS service that a memory image answers: locate the BBS's data block.
constexpr uint16_t IMAGE_ANSWERED_SERVICE = 0x00C7;
// The size of the register record that answers it: ten words, AX to ES, then the flags.
constexpr uint16_t IMAGE_ANSWER_BYTES = 20;

// A flat real-mode memory: the byte at segment:offset is memory[segment * 16 + offset],
// with the interrupt vector table at its start (vector n at 4n). Bytes past the end read
// as 0 and writes there are dropped, so an empty memory is a PC without a BBS. INT 7Eh
// answers function 00C7h with the register record at the address its vector points to;
// other functions, and any call while the vector is 0000:0000, return the registers as
// passed.
class MemoryMachine : public BbsMachine {
 public:
  FarPointer vector_get(int number) override;
  void vector_set(int number, FarPointer vector) override;
  void bbs_call(Registers& registers) override;
  uint8_t byte_read(FarPointer address) override;
  void byte_write(FarPointer address, uint8_t value) override;

  std::vector<uint8_t> memory;
  bool written = false;  // set by any write that lands in the memory
};

uint32_t linear_address(FarPointer address);
// Loads a memory-image file (its first REAL_MODE_BYTES at most) into the machine; false,
// leaving the machine as it was, when the file is missing or cannot be opened for reading
// and writing, so that a run never changes what it could not write back.
bool machine_image_load(const std::string& dos_path, MemoryMachine& machine);
// Writes the memory back over the start of the image file without shortening it.
bool machine_image_save(const std::string& dos_path, const MemoryMachine& machine);
