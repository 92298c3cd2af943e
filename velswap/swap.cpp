#include "velswap/swap.hpp"

namespace {

struct ExchangedVector {
  int interrupt;
  uint16_t block_offset;
};

// Video first, keyboard second: the order the BBS expects its pair to change in.
constexpr ExchangedVector EXCHANGED_VECTORS[] = {
    {VIDEO_INTERRUPT, BLOCK_VIDEO_VECTOR},
    {KEYBOARD_INTERRUPT, BLOCK_KEYBOARD_VECTOR},
};

void exchange_vector(BbsMachine& machine, FarPointer block, const ExchangedVector& exchanged) {
  FarPointer slot = far_add(block, exchanged.block_offset);
  FarPointer current = machine.vector_get(exchanged.interrupt);
  machine.vector_set(exchanged.interrupt, far_pointer_read(machine, slot));
  far_pointer_write(machine, slot, current);
}

}  // namespace

bool bbs_signature_found(BbsMachine& machine) {
  return machine.vector_get(BBS_SIGNATURE_INTERRUPT) == FarPointer{0x0000, BBS_SIGNATURE};
}

std::optional<FarPointer> query_bbs_block(BbsMachine& machine, bool bbs_present) {
  if (!bbs_present) return std::nullopt;
  Registers registers;
  registers.ax = BBS_LOCATE_BLOCK;
  registers.cx = 0;
  machine.bbs_call(registers);
  if (registers.cx != BBS_SIGNATURE) return std::nullopt;
  return FarPointer{registers.ax, registers.bx};
}

void swap_screen_vectors(BbsMachine& machine, const std::optional<FarPointer>& block) {
  if (!block) return;
  if (machine.byte_read(far_add(*block, BLOCK_SWAP_SWITCH)) == 0) return;
  for (const ExchangedVector& exchanged : EXCHANGED_VECTORS)
    exchange_vector(machine, *block, exchanged);
}

int swap_run(BbsMachine& machine, SwapState& state) {
  state.bbs_present = bbs_signature_found(machine);
  state.bbs_block = query_bbs_block(machine, state.bbs_present);
  swap_screen_vectors(machine, state.bbs_block);
  return 0;
}

int swap_run(BbsMachine& machine) {
  SwapState state;
  return swap_run(machine, state);
}
