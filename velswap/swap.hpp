#pragma once
// The screen swap: exchanges the video and keyboard vectors with the pair that the BBS
// keeps in its data block, so that a second run puts everything back.
#include <cstdint>
#include <optional>

#include "platform/bbs_machine.hpp"

// INT 79h holds 0000:736C while the BBS is loaded; service 00C7h answers with it in CX.
constexpr uint16_t BBS_SIGNATURE = 0x736C;
constexpr int BBS_SIGNATURE_INTERRUPT = 0x79;
// INT 7Eh function: locate the data block (AX = segment, BX = offset).
constexpr uint16_t BBS_LOCATE_BLOCK = 0x00C7;
constexpr int VIDEO_INTERRUPT = 0x10;
constexpr int KEYBOARD_INTERRUPT = 0x16;
// Offsets in the data block: the exchange switch, then the two stored far pointers.
constexpr uint16_t BLOCK_SWAP_SWITCH = 10;
constexpr uint16_t BLOCK_VIDEO_VECTOR = 83;
constexpr uint16_t BLOCK_KEYBOARD_VECTOR = 107;

// What one run finds out at its start.
struct SwapState {
  bool bbs_present = false;             // INT 79h held the signature
  std::optional<FarPointer> bbs_block;  // the data block, when service 00C7h answered
};

// True when the INT 79h vector is exactly 0000:736C.
bool bbs_signature_found(BbsMachine& machine);
// The data block's address from service 00C7h; none without the BBS (no call at all) or
// when the service does not acknowledge.
std::optional<FarPointer> query_bbs_block(BbsMachine& machine, bool bbs_present);
// Exchanges INT 10h and then INT 16h with the block's stored pointers, when there is a
// block and its switch byte is non-zero.
void swap_screen_vectors(BbsMachine& machine, const std::optional<FarPointer>& block);
// One whole run on a machine, telling what it found; always 0.
int swap_run(BbsMachine& machine, SwapState& state);
int swap_run(BbsMachine& machine);
