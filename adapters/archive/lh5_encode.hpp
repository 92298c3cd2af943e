#pragma once
// The -lh5- encoder, streaming: input goes in pieces of any size, and its memory stays the
// same whatever the input's size. Matches are found through hash chains of capped length
// with one step of lazy matching, so the work per input byte is bounded on any input.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace adapters {

struct Lh5Encoder;

std::unique_ptr<Lh5Encoder, void (*)(Lh5Encoder*)> make_lh5_encoder();
// Takes the next input bytes; appends the packed bytes ready so far to out.
void lh5_encode(Lh5Encoder& encoder, const uint8_t* data, size_t size, std::string& out);
// Starts a new stream, the last one finished or abandoned, keeping the memory (a member
// after a member costs no new set-up).
void lh5_restart(Lh5Encoder& encoder);
// Ends the stream: appends the rest of the packed bytes, padded to a whole byte.
void lh5_finish(Lh5Encoder& encoder, std::string& out);

}  // namespace adapters
